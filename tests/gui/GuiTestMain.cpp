// Window tests run real widgets on Qt's offscreen platform, with ODBC data
// sources of the machine kept out of the alias lists.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir odbc;
  setenv("ODBCSYSINI", odbc.path().toLocal8Bit().constData(), 1);
  setenv("ODBCINI", (odbc.path() + "/odbc.ini").toLocal8Bit().constData(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
