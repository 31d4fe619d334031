#include "gui/OptionsForm.h"

#include "gui/ErrorReport.h"
#include "settings/Configuration.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quillet {
namespace {

QCheckBox* CheckBox(const char* name, const QString& caption, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

QRadioButton* RadioButton(const char* name, const QString& caption, QWidget* parent) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

QGroupBox* Group(const char* name, const QString& caption, QWidget* parent) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(QLatin1String(name));
  return group;
}

// Puts widgets one under the other in group, in this order.
void Stack(QGroupBox* group, std::initializer_list<QWidget*> widgets) {
  auto* layout = new QVBoxLayout(group);
  for (QWidget* widget : widgets) layout->addWidget(widget);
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
  Stack(InsGrp, {IdentChk, PKeyChk, OutChk});

  UpdGrp = Group("UpdGrp", QStringLiteral(" &Update procedure "), this);
  auto* label = new QLabel(QStringLiteral("No parameters"), UpdGrp);
  label->setObjectName(QStringLiteral("Label1"));
  Stack(UpdGrp, {label});

  DelGrp = Group("DelGrp", QStringLiteral(" &Delete procedure "), this);
  OnlyChk = CheckBox("OnlyChk", QStringLiteral("Include only key fields"), DelGrp);
  Stack(DelGrp, {OnlyChk});

  // The options beyond the first four, in a group of their own below them.
  ExtraGrp = Group("ExtraGrp", QStringLiteral(" &Extras "), this);
  SelChk = CheckBox("SelChk", QStringLiteral("Include &select procedure"), ExtraGrp);
  ScopeChk = CheckBox("ScopeChk", QStringLiteral("&Return SCOPE_IDENTITY() instead of @@identity"), ExtraGrp);
  DecChk = CheckBox("DecChk", QStringLiteral("Declare decimals with the column's &precision"), ExtraGrp);
  DecChk->setToolTip(QStringLiteral("Decimal parameters take the column's own precision and scale, "
                                    "numeric(38,10), instead of numeric(28,4), which rounds or overflows "
                                    "wider values"));
  Stack(ExtraGrp, {SelChk, ScopeChk, DecChk});

  // The newer options, beside the classic ones: how each procedure gets
  // its new text, and what the procedures hold.
  StyleGrp = Group("StyleGrp", QStringLiteral(" Script st&yle "), this);
  ClassicRad = RadioButton("ClassicRad", QStringLiteral("C&lassic: drop, then create"), StyleGrp);
  ClassicRad->setToolTip(QStringLiteral("Drops each procedure when it exists and creates it anew: every grant "
                                        "but the script's own is lost"));
  AlterRad = RadioButton("AlterRad", QStringLiteral("Create or &alter"), StyleGrp);
  AlterRad->setToolTip(QStringLiteral("create or alter procedure: keeps the procedure's grants; needs SQL Server "
                                      "2016 SP1 or later"));
  StubRad = RadioButton("StubRad", QStringLiteral("Create when &missing, then alter"), StyleGrp);
  StubRad->setToolTip(QStringLiteral("Creates an empty procedure when there is none, then alters it: keeps the "
                                     "procedure's grants on every SQL Server version"));
  Stack(StyleGrp, {ClassicRad, AlterRad, StubRad});

  ServerGrp = Group("ServerGrp", QStringLiteral(" Procedures' &body and schema "), this);
  SchemaChk = CheckBox("SchemaChk", QStringLiteral("Put procedures in the &table's schema"), ServerGrp);
  SchemaChk->setToolTip(QStringLiteral("[Sales].[InsCustomer] for Sales.Customer instead of dbo.InsCustomer; "
                                       "dbo where the database has no owners"));
  NoCountChk = CheckBox("NoCountChk", QStringLiteral("Begin with SET &NOCOUNT ON"), ServerGrp);
  NoCountChk->setToolTip(QStringLiteral("set nocount on; as every procedure's first statement: no row counts for "
                                        "clients that read result sets"));
  ConcurrencyChk = CheckBox("ConcurrencyChk", QStringLiteral("Check the ro&wversion on update and delete"), ServerGrp);
  ConcurrencyChk->setToolTip(QStringLiteral("The update and delete of a table with a rowversion column take it and "
                                            "fail when the row changed since it was read; the select returns it. "
                                            "THROW needs SQL Server 2012 or later; create or alter needs 2016 SP1"));
  Stack(ServerGrp, {SchemaChk, NoCountChk, ConcurrencyChk});

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);

  // Two columns, so that eleven options stay in view without a long
  // column: the classic groups and the extras on the left, the newer
  // groups on the right.
  auto* classic = new QVBoxLayout;
  classic->addWidget(InsGrp);
  classic->addWidget(UpdGrp);
  classic->addWidget(DelGrp);
  classic->addWidget(ExtraGrp);
  classic->addStretch(1);
  auto* newer = new QVBoxLayout;
  newer->addWidget(StyleGrp);
  newer->addWidget(ServerGrp);
  newer->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(classic);
  columns->addLayout(newer);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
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
  setTabOrder(DecChk, ClassicRad);
  setTabOrder(ClassicRad, AlterRad);
  setTabOrder(AlterRad, StubRad);
  setTabOrder(StubRad, SchemaChk);
  setTabOrder(SchemaChk, NoCountChk);
  setTabOrder(NoCountChk, ConcurrencyChk);
  setTabOrder(ConcurrencyChk, OKBtn);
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
  ClassicRad->setChecked(options.Style == ScriptStyle::Classic);
  AlterRad->setChecked(options.Style == ScriptStyle::CreateOrAlter);
  StubRad->setChecked(options.Style == ScriptStyle::CreateThenAlter);
  SchemaChk->setChecked(options.SchemaProcedures);
  NoCountChk->setChecked(options.NoCount);
  ConcurrencyChk->setChecked(options.Concurrency);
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
  options.Style = AlterRad->isChecked()  ? ScriptStyle::CreateOrAlter
                  : StubRad->isChecked() ? ScriptStyle::CreateThenAlter
                                         : ScriptStyle::Classic;
  options.SchemaProcedures = SchemaChk->isChecked();
  options.NoCount = NoCountChk->isChecked();
  options.Concurrency = ConcurrencyChk->isChecked();
  // All eleven are written or none; a refused write leaves the dialog open,
  // so that OK can be tried again or Cancel chosen.
  if (Reported([&] { WriteProcedureOptions(config_, options); })) accept();
}

}  // namespace quillet
