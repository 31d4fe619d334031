// Window tests run real widgets on Qt's offscreen platform, with ODBC data
// sources of the machine kept out of the alias lists, and with folders of
// their own for what Qt keeps per user (the file dialog's history in
// QtProject.conf, caches, the runtime folder), so that a run leaves the
// user's home as it was.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir odbc;
  setenv("ODBCSYSINI", odbc.path().toLocal8Bit().constData(), 1);
  setenv("ODBCINI", (odbc.path() + "/odbc.ini").toLocal8Bit().constData(), 1);
  QTemporaryDir user;  // removed, with all Qt wrote in it, when main returns
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString folder = user.path() + QLatin1Char('/') + QString::fromLatin1(name);
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv(name, folder.toLocal8Bit().constData(), 1);
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
