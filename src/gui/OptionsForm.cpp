#include "gui/OptionsForm.h"

#include "gui/ErrorReport.h"
#include "settings/Configuration.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quillet {
namespace {

QCheckBox* CheckBox(const char* name, const QString& caption, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

QGroupBox* Group(const char* name, const QString& caption, QWidget* parent) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(QLatin1String(name));
  return group;
}

}  // namespace

TOptionsForm::TOptionsForm(const IniFile& config, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      config_(config) {
  setObjectName(QStringLiteral("OptionsForm"));
  setWindowTitle(QStringLiteral("Options"));

  InsGrp = Group("InsGrp", QStringLiteral(" &Insert procedure "), this);
  IdentChk = CheckBox("IdentChk", QStringLiteral("Include \"return @@identity\""), InsGrp);
  PKeyChk = CheckBox("PKeyChk", QStringLiteral("Include primary key in param list"), InsGrp);
  OutChk = CheckBox("OutChk", QStringLiteral("Use OUTPUT for primary key"), InsGrp);
  auto* insLayout = new QVBoxLayout(InsGrp);
  insLayout->addWidget(IdentChk);
  insLayout->addWidget(PKeyChk);
  insLayout->addWidget(OutChk);

  UpdGrp = Group("UpdGrp", QStringLiteral(" &Update procedure "), this);
  auto* label = new QLabel(QStringLiteral("No parameters"), UpdGrp);
  label->setObjectName(QStringLiteral("Label1"));
  (new QVBoxLayout(UpdGrp))->addWidget(label);

  DelGrp = Group("DelGrp", QStringLiteral(" &Delete procedure "), this);
  OnlyChk = CheckBox("OnlyChk", QStringLiteral("Include only key fields"), DelGrp);
  (new QVBoxLayout(DelGrp))->addWidget(OnlyChk);

  // The options beyond the first four, in a group of their own below them.
  ExtraGrp = Group("ExtraGrp", QStringLiteral(" &Extras "), this);
  SelChk = CheckBox("SelChk", QStringLiteral("Include &select procedure"), ExtraGrp);
  ScopeChk = CheckBox("ScopeChk", QStringLiteral("&Return SCOPE_IDENTITY() instead of @@identity"), ExtraGrp);
  DecChk = CheckBox("DecChk", QStringLiteral("Declare decimals with the column's &precision"), ExtraGrp);
  DecChk->setToolTip(QStringLiteral("Decimal parameters take the column's own precision and scale, "
                                    "numeric(38,10), instead of numeric(28,4), which rounds or overflows "
                                    "wider values"));
  auto* extraLayout = new QVBoxLayout(ExtraGrp);
  extraLayout->addWidget(SelChk);
  extraLayout->addWidget(ScopeChk);
  extraLayout->addWidget(DecChk);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(InsGrp);
  layout->addWidget(UpdGrp);
  layout->addWidget(DelGrp);
  layout->addWidget(ExtraGrp);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // A fixed frame, at least as wide as the designed 278 pixels; the system
  // font decides the height.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  InsGrp->setMinimumWidth(261);

  setTabOrder(IdentChk, PKeyChk);
  setTabOrder(PKeyChk, OutChk);
  setTabOrder(OutChk, OnlyChk);
  setTabOrder(OnlyChk, SelChk);
  setTabOrder(SelChk, ScopeChk);
  setTabOrder(ScopeChk, DecChk);
  setTabOrder(DecChk, OKBtn);
  setTabOrder(OKBtn, CancelBtn);

  // scope_identity() replaces the returned identity: it means nothing while
  // none is returned. Its tick stays as it is, to count again later.
  connect(IdentChk, &QCheckBox::toggled, ScopeChk, &QCheckBox::setEnabled);
  connect(OKBtn, &QPushButton::clicked, this, &TOptionsForm::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TOptionsForm::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    // Centred on the screen rather than over the main window.
    adjustSize();
    if (QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  FormShow();
  QDialog::showEvent(event);
}

void TOptionsForm::FormShow() {
  // The same defaults as Create define: read through the one shared reader.
  const ProcedureOptions options = ReadProcedureOptions(config_);
  IdentChk->setChecked(options.IncludeIdentity);
  PKeyChk->setChecked(options.KeyInParams);
  OutChk->setChecked(options.KeyAsOutput);
  OnlyChk->setChecked(options.DeleteByKeyOnly);
  SelChk->setChecked(options.IncludeSelect);
  ScopeChk->setChecked(options.ScopeIdentity);
  DecChk->setChecked(options.ExactDecimals);
  ScopeChk->setEnabled(IdentChk->isChecked());
  // The insert group is the active control: its first box has the focus.
  IdentChk->setFocus(Qt::OtherFocusReason);
}

void TOptionsForm::OKBtnClick() {
  ProcedureOptions options;
  options.IncludeIdentity = IdentChk->isChecked();
  options.KeyInParams = PKeyChk->isChecked();
  options.KeyAsOutput = OutChk->isChecked();
  options.DeleteByKeyOnly = OnlyChk->isChecked();
  options.IncludeSelect = SelChk->isChecked();
  options.ScopeIdentity = ScopeChk->isChecked();
  options.ExactDecimals = DecChk->isChecked();
  // All seven are written or none; a refused write leaves the dialog open,
  // so that OK can be tried again or Cancel chosen.
  if (Reported([&] { WriteProcedureOptions(config_, options); })) accept();
}

}  // namespace quillet
