// The options dialog: the six generation options of section "Options".
#pragma once

#include "settings/IniFile.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace quillet {

class TOptionsForm : public QDialog {
 public:
  // A hidden dialog over config, which must outlive it.
  explicit TOptionsForm(const IniFile& config, QWidget* parent = nullptr);

 protected:
  // Every showing reads the seven options anew; the first one centres the
  // dialog on the screen, later ones keep the place it was closed at.
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  // Writes P1 to P7 from the boxes in one go, then closes with OK. A
  // refused write is reported, nothing is written and the dialog stays open.
  void OKBtnClick();

  const IniFile& config_;
  bool placed_ = false;
  QGroupBox* InsGrp;
  QCheckBox* IdentChk;
  QCheckBox* PKeyChk;
  QCheckBox* OutChk;
  QGroupBox* UpdGrp;
  QGroupBox* DelGrp;
  QCheckBox* OnlyChk;
  QGroupBox* ExtraGrp;
  QCheckBox* SelChk;
  QCheckBox* ScopeChk;
  QCheckBox* DecChk;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};

}  // namespace quillet
