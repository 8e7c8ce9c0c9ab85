/*
 * Builds the modal About box and draws the program's icon from an SVG in the resources. The
 * constructor first gives the controls their pixel places in the drawing, then hands them to one
 * TDesignLayout for the dialog and one for the panel, which take those places as their design and
 * scale them with the font. A control created after that loop would stay outside both layouts.
 */
#include "app/AboutUnit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>

#include "app/DesignLayout.h"
#include "app/MainFormControls.h"

namespace {

// The client area the box was drawn for, in the font of the main window's drawing.
constexpr QSize DesignClientSize{227, 213};

QPixmap RenderProgramIcon(QSize Size)
{
  QSvgRenderer Renderer(QStringLiteral(":/icons/vemrix.svg"));
  QPixmap Picture(Size);
  // A new QPixmap holds undefined pixels, so it is cleared before the picture is painted over it.
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  Renderer.render(&Painter);
  return Picture;
}

QLabel* NoticeLabel(QWidget* Parent, const char* Name, const QString& Text, QRect Geometry)
{
  auto* Label = new QLabel(Text, Parent);
  Label->setObjectName(QLatin1String(Name));
  Label->setGeometry(Geometry);
  return Label;
}

}  // namespace

QIcon ProgramIcon()
{
  QIcon Icon;
  // Each size is drawn afresh from the vector picture, so the small ones are not shrunk from a
  // large one.
  for (int Side : {16, 32, 64, 128}) Icon.addPixmap(RenderProgramIcon(QSize(Side, Side)));
  return Icon;
}

TAboutForm::TAboutForm(QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  auto* Panel = new QFrame(this);
  Panel->setObjectName(QStringLiteral("Panel1"));
  Panel->setGeometry(8, 8, 209, 161);
  Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel->setLineWidth(1);
  Panel->setMidLineWidth(1);

  auto* Icon = new QLabel(Panel);
  Icon->setObjectName(QStringLiteral("ProgramIcon"));
  Icon->setGeometry(8, 8, 65, 57);
  Icon->setScaledContents(true);
  // Twice the label's 65 by 57: the label shrinks it to its place, and detail is left when a
  // larger font enlarges the label.
  Icon->setPixmap(RenderProgramIcon(QSize(130, 114)));

  ProductName =
      NoticeLabel(Panel, "ProductName", QStringLiteral("Product Name: RiroduvErozero Benchmark and Validation Tool"),
                  QRect(8, 80, 153, 26));
  ProductName->setWordWrap(true);
  NoticeLabel(Panel, "Version",
              QStringLiteral("Version %1.%2.%3 for Linux x86-64")
                  .arg(VEMRIX_VERSION_MAJOR)
                  .arg(VEMRIX_VERSION_MINOR)
                  .arg(VEMRIX_VERSION_PATCH),
              QRect(8, 112, 193, 16));
  NoticeLabel(Panel, "Copyright", QStringLiteral("Made by the Vemrix Bench developers"), QRect(8, 136, 193, 16));

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(71, 180, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  // The drawing holds at the font it was made for and scales with a larger one, as the main
  // window's does; the dialog keeps the size its drawing has.
  for (QWidget* Area : {static_cast<QWidget*>(this), static_cast<QWidget*>(Panel)}) {
    auto* Layout = new TDesignLayout(Area, Area == this ? DesignClientSize : Panel->size(), DesignLineHeight);
    // Direct children only, since a control's geometry is relative to its own parent: the panel's
    // labels belong to the panel's layout, not to the dialog's.
    for (QWidget* Control : Area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      Layout->AddControl(Control, Control->geometry());
  }
  // Holds the dialog at its layout's size hint, 227 by 213 at scale 1. The centring below needs
  // that final size, so it comes after adjustSize.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();

  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
}
