// The options dialog: the generation options of section "Options". The
// classic four come first, in their groups; the newer ones stand beside
// them, the script style as a choice of three.
#pragma once

#include "settings/IniFile.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace quillet {

class TOptionsForm : public QDialog {
 public:
  // A hidden dialog over config, which must outlive it.
  explicit TOptionsForm(const IniFile& config, QWidget* parent = nullptr);

 protected:
  // Every showing reads the options anew; the first one centres the
  // dialog on the screen, later ones keep the place it was closed at.
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  // Writes P1 to P11 from the boxes in one go, then closes with OK. A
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
  QGroupBox* StyleGrp;
  QRadioButton* ClassicRad;
  QRadioButton* AlterRad;
  QRadioButton* StubRad;
  QGroupBox* ServerGrp;
  QCheckBox* SchemaChk;
  QCheckBox* NoCountChk;
  QCheckBox* ConcurrencyChk;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};

}  // namespace quillet
