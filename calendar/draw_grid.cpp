/*
 * Implements an owner-drawn grid whose column widths and row heights live in two vectors, so their
 * sizes are the column and row counts and a cell's position is the sum of the sizes before it.
 * Mouse presses, arrow keys and writes of Col or Row all pass through MoveCurrent, which lets
 * OnSelectCell veto the move and repaints the old and new current cells. Keys and property writes
 * raise OnClick at once through FocusCell, while a left press raises it only on release. Painting
 * hands each cell in the damaged region to OnDrawCell, and focus changes repaint the current cell
 * so its Focused flag is redrawn.
 */
#include "calendar/draw_grid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace calendar {

DrawGrid::DrawGrid(int colCount, int rowCount, QWidget* parent)
    : QWidget(parent)
    , FColWidths(std::max(1, colCount), 64)
    , FRowHeights(std::max(1, rowCount), 24)
{
    // Strong focus lets both Tab and a click give the grid focus, which keyPressEvent needs to
    // receive arrow keys.
    setFocusPolicy(Qt::StrongFocus);
}

bool DrawGrid::IsCell(int col, int row) const
{
    return col >= 0 && col < ColCount() && row >= 0 && row < RowCount();
}

int DrawGrid::ColWidth(int col) const
{
    return (col >= 0 && col < ColCount()) ? FColWidths[col] : 0;
}

int DrawGrid::RowHeight(int row) const
{
    return (row >= 0 && row < RowCount()) ? FRowHeights[row] : 0;
}

void DrawGrid::SetColWidth(int col, int width)
{
    // Negative sizes are stored as 0, which hides the column: paint skips empty cells and
    // MouseToCell can never land in it. An unchanged size returns without a repaint.
    if (col < 0 || col >= ColCount() || FColWidths[col] == std::max(0, width))
        return;
    FColWidths[col] = std::max(0, width);
    update();
}

void DrawGrid::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= RowCount() || FRowHeights[row] == std::max(0, height))
        return;
    FRowHeights[row] = std::max(0, height);
    update();
}

void DrawGrid::SetCol(int col)
{
    // Moves only along the current row; an index outside the grid is ignored.
    if (col != FCol && IsCell(col, FRow))
        FocusCell(col, FRow);
}

void DrawGrid::SetRow(int row)
{
    if (row != FRow && IsCell(FCol, row))
        FocusCell(FCol, row);
}

QRect DrawGrid::CellRect(int col, int row) const
{
    if (!IsCell(col, row))
        return {};
    // Example: widths 64, 64 and 80 give column 2 an x of 128; the cost grows with the index.
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += FColWidths[c];
    int y = 0;
    for (int r = 0; r < row; ++r)
        y += FRowHeights[r];
    return {x, y, FColWidths[col], FRowHeights[row]};
}

bool DrawGrid::MouseToCell(QPoint pos, int& col, int& row) const
{
    col = -1;
    row = -1;
    // Cells lying beyond the widget's edges can never be hit, and a point right of the last column
    // or below the last row leaves col or row at -1.
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= width() || pos.y() >= height())
        return false;
    int x = 0;
    for (int c = 0; c < ColCount(); ++c) {
        if (pos.x() < x + FColWidths[c]) {
            col = c;
            break;
        }
        x += FColWidths[c];
    }
    int y = 0;
    for (int r = 0; r < RowCount(); ++r) {
        if (pos.y() < y + FRowHeights[r]) {
            row = r;
            break;
        }
        y += FRowHeights[r];
    }
    // One missed axis resets both, so callers always get the pair (-1, -1).
    if (col < 0 || row < 0) {
        col = row = -1;
        return false;
    }
    return true;
}

void DrawGrid::InvalidateCell(int col, int row)
{
    const QRect r = CellRect(col, row);
    if (!r.isEmpty())
        update(r);
}

bool DrawGrid::MoveCurrent(int col, int row)
{
    // Starts true, so without a handler every move is allowed.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    if (!canSelect)
        return false;
    // The old cell is invalidated before the fields change and the new one after, so both repaint
    // with the right Selected flag; reselecting the same cell repaints nothing yet still returns
    // true.
    if (col != FCol || row != FRow) {
        InvalidateCell(FCol, FRow);
        FCol = col;
        FRow = row;
        InvalidateCell(FCol, FRow);
    }
    return true;
}

void DrawGrid::FocusCell(int col, int row)
{
    MoveCurrent(col, row);
    Click();
}

void DrawGrid::Click()
{
    if (OnClick)
        OnClick(this);
}

void DrawGrid::paintEvent(QPaintEvent* event)
{
    if (!OnDrawCell)
        return;
    QPainter p(this);
    const bool focused = hasFocus();
    int y = 0;
    // Sizes are added in the loop's increment, so a skipped cell still advances x and y; rows and
    // columns starting past the widget's edge stop the loops.
    for (int r = 0; r < RowCount() && y < height(); y += FRowHeights[r], ++r) {
        int x = 0;
        for (int c = 0; c < ColCount() && x < width(); x += FColWidths[c], ++c) {
            const QRect cell(x, y, FColWidths[c], FRowHeights[r]);
            if (cell.isEmpty() || !event->region().intersects(cell))
                continue;
            GridDrawState state;
            state.Selected = c == FCol && r == FRow;
            state.Focused = state.Selected && focused;
            // Save and restore keep the handler's pen, brush and clip from leaking into the next
            // cell.
            p.save();
            p.setClipRect(cell);
            OnDrawCell(this, p, c, r, cell, state);
            p.restore();
        }
    }
}

void DrawGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        int col = -1, row = -1;
        if (MouseToCell(pos, col, row)) {
            // Set even when OnSelectCell refuses the move, so the release still raises OnClick.
            FPressedOnCell = true;
            // MoveCurrent rather than FocusCell, so OnClick waits for the release.
            MoveCurrent(col, row);
        }
    }
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
}

void DrawGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click moves nothing; it is still a press.
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
}

void DrawGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The release may be anywhere once the press hit a cell; releases of other buttons change
    // nothing.
    if (event->button() == Qt::LeftButton && FPressedOnCell) {
        FPressedOnCell = false;
        Click();
    }
}

void DrawGrid::keyPressEvent(QKeyEvent* event)
{
    int col = FCol;
    int row = FRow;
    switch (event->key()) {
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    default:
        // Other keys go to QWidget, so they reach the parent as usual.
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrow keys are consumed even at the grid's edge, where no move and no OnClick follow.
    event->accept();
    if (IsCell(col, row))
        FocusCell(col, row);
}

void DrawGrid::focusInEvent(QFocusEvent* event)
{
    // Only the current cell draws differently with focus, so only it is repainted.
    InvalidateCell(FCol, FRow);
    QWidget::focusInEvent(event);
}

void DrawGrid::focusOutEvent(QFocusEvent* event)
{
    InvalidateCell(FCol, FRow);
    QWidget::focusOutEvent(event);
}

void DrawGrid::contextMenuEvent(QContextMenuEvent* event)
{
    if (!FPopupMenu) {
        // Ignoring the event passes the request on to the parent widget.
        event->ignore();
        return;
    }
    FPopupMenu->popup(event->globalPos());
    event->accept();
}

} // namespace calendar
