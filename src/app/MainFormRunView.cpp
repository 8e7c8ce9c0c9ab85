#include "app/MainFormRunView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "app/MainFormControls.h"
#include "app/ReportView.h"

namespace {

QColor QtColour(TColour Colour) { return QColor(Colour.Red, Colour.Green, Colour.Blue); }

}  // namespace

TMainFormRunView::TMainFormRunView(QWidget& Window, const TMainFormControls& Controls)
    : Window(Window), Controls(Controls)
{
}

void TMainFormRunView::RepaintNow()
{
  // The runs go on on their own thread, so the window paints as soon as this returns.
  Controls.ReportView->ShowReport();
  Window.update();
}

void TMainFormRunView::SetButtonCaption(TRunButton Button, const std::string& Caption)
{
  Controls.RunButton(Button)->setText(QString::fromStdString(Caption));
}

void TMainFormRunView::SetBackground(QLineEdit* Field, const QColor& Colour)
{
  QPalette Colours = Field->palette();
  Colours.setColor(QPalette::Base, Colour);
  Field->setPalette(Colours);
}

void TMainFormRunView::SetLampColour(TColour Colour)
{
  SetBackground(Controls.ValidationEdit, QtColour(Colour));
  // A new colour is a new verdict or a new run: the reason of an earlier failure goes; a
  // failure's own follows its red.
  Controls.ValidationEdit->setToolTip({});
}

void TMainFormRunView::SetRuntimeText(const std::string& Text) { ShowText(Controls.RuntimeEdit, Text); }

void TMainFormRunView::SetSummaryText(TSummaryField Field, const std::string& Text)
{
  ShowText(Controls.SummaryField(Field), Text);
}

void TMainFormRunView::ShowText(QLineEdit* Field, const std::string& Text)
{
  Field->setText(QString::fromStdString(Text));
  Field->setCursorPosition(0);  // a name longer than the field shows its beginning
}

void TMainFormRunView::SetMaxSpreadColour(std::optional<TColour> Colour)
{
  SetBackground(Controls.MaxSpreadBenchPercentageEdit,
                Colour ? QtColour(*Colour) : Window.palette().color(QPalette::ToolTipBase));
}
