// The About box: the program's icon, its product name and the maker's notice.
#pragma once

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* Parent = nullptr);

  QLabel* ProductName;
  QPushButton* OKButton;
};

// The program's own icon, drawn from the SVG in the resources.
QIcon ProgramIcon();
