#pragma once
// The confirmation box asked before a wallpaper is applied.

#include <QColor>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
namespace wallpaper {
struct WallpaperState;
}

class TInforFrm : public QDialog {
    Q_OBJECT
public:
    explicit TInforFrm(QWidget* parent = nullptr);

    // Shows the box modally, centred on the owner window (or the screen), to
    // answer for `state`: its buttons set the state's ask-before-apply flags.
    void ShowModal(QWidget* owner, wallpaper::WallpaperState& state);
    // The state the buttons answer for (ShowModal sets it for as long as the
    // box is shown); none: they only close.
    void SetState(wallpaper::WallpaperState* state) { FState = state; }

    void btnokClick();
    void btncancelClick();
    void btnCloseClick();

    QWidget* shpBG = nullptr;
    QLabel* imgques = nullptr;
    QLabel* lblInfo = nullptr;
    QCheckBox* chkSetBgInfo = nullptr;
    QPushButton* btnok = nullptr;
    QPushButton* btncancel = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void Answer(bool confirmed);

    wallpaper::WallpaperState* FState = nullptr; // not owned
};

extern TInforFrm* InforFrm;

namespace wallpaper {
// Centres the window on the owner, or on its screen without one.
void CentreOn(QWidget* window, QWidget* owner);
// A frameless window follows the mouse pressed on one of its parts.
void MoveByPart(QWidget* part);

// A rectangle outline in one colour over the whole widget (the windows' shapes).
class Shape : public QWidget {
public:
    Shape(QWidget* parent, QColor pen) : QWidget(parent), FPen(pen) {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor FPen;
};
} // namespace wallpaper
