/*
 * A non-modal search window over the notes. Typing restarts a single-shot debounce timer whose
 * timeout calls Search, which hands the trimmed query and today's date to NoteFinder and keeps the
 * returned request number; the finder answers through OnFound, and ShowResult drops any answer
 * whose number is not the latest. Results fill a three-column list whose excerpt column is drawn
 * with the match highlighted, and a double click or Enter passes the current row's day to
 * OnGoToDay. The status line joins the last result's text with the index state set from outside.
 */
#include "app/find_note_window.h"

#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "notes/note_finder.h"
#include "platform/clock.h"
#include "platform/fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { DateColumn, LunarColumn, TextColumn };
// Custom roles start at Qt::UserRole so they do not clash with the standard ones: the day sits on
// the date column, the match start and length on the text column.
enum Role { DayRole = Qt::UserRole, MatchStartRole, MatchLengthRole };

QString WeekdayName(const QDate& d)
{
    static const char16_t names[] = u"一二三四五六日";
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so index 6 gives 日.
    return QStringLiteral("周") + QChar(names[d.dayOfWeek() - 1]);
}

QString LunarText(const QDate& d)
{
    double dt = 0;
    // When EncodeDate fails the lunar column stays empty.
    if (!lunar::EncodeDate(d.year(), d.month(), d.day(), dt))
        return {};
    lunar::TChnCal cal;
    cal.SetDate(dt);
    return QString::fromStdString(cal.CnDateText());
}

// The excerpt with its match marked.
class ExcerptDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        // Background, selection and focus are drawn by the style with the text removed; the text
        // is then drawn separately as rich text.
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const int start = index.data(MatchStartRole).toInt();
        const int length = index.data(MatchLengthRole).toInt();
        QString html;
        // The match is highlighted only when it lies wholly inside the excerpt: start 3 and length
        // 2 on a 10-character excerpt marks characters 3 and 4, while a negative start or zero
        // length draws it plain. Each piece is HTML-escaped so characters such as < in a note show
        // as typed.
        if (start >= 0 && length > 0 && start + length <= text.size()) {
            html = text.left(start).toHtmlEscaped()
                   + QStringLiteral("<span style=\"background-color:#FFE27A; color:#000000;\"><b>%1</b></span>")
                         .arg(text.mid(start, length).toHtmlEscaped())
                   + text.mid(start + length).toHtmlEscaped();
        } else {
            html = text.toHtmlEscaped();
        }
        QTextDocument doc;
        doc.setDefaultFont(opt.font);
        doc.setDocumentMargin(0);
        // white-space:pre keeps runs of spaces and stops the excerpt from wrapping inside the
        // cell.
        doc.setHtml(QStringLiteral("<span style=\"white-space:pre;\">%1</span>").arg(html));
        const QRect r = opt.rect.adjusted(4, 0, -2, 0);
        painter->save();
        painter->setClipRect(r);
        // Centred vertically in the cell with a 4-pixel left and 2-pixel right inset; the clip
        // keeps long excerpts inside the column.
        painter->translate(r.left(), r.top() + (r.height() - doc.size().height()) / 2);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette = opt.palette;
        // The text colour follows the selection, so a selected row uses the palette's highlighted
        // text colour; the match span sets its own black on yellow.
        ctx.palette.setColor(QPalette::Text, (opt.state & QStyle::State_Selected)
                                                 ? opt.palette.color(QPalette::HighlightedText)
                                                 : opt.palette.color(QPalette::Text));
        doc.documentLayout()->draw(painter, ctx);
        painter->restore();
    }
};

} // namespace

TFindNoteFrm::TFindNoteFrm(const QString& databasePath, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindNoteFrm"));
    setFont(platform::WithChineseFallback(font()));
    setWindowTitle(QStringLiteral("查找记事"));
    setModal(false);
    resize(620, 420);

    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(QStringLiteral("输入要查找的文字；不输入则列出往年今日的记事"));
    edtFind->setClearButtonEnabled(true);
    edtFind->setAccessibleName(QStringLiteral("查找内容"));
    // Both the field and the list pass through eventFilter for Enter and the arrow keys.
    edtFind->installEventFilter(this);

    lblFound = new QLabel(this);
    lblFound->setObjectName(QStringLiteral("lblFound"));
    lblFound->setAccessibleName(QStringLiteral("查找状态"));

    lstFound = new QTreeWidget(this);
    lstFound->setObjectName(QStringLiteral("lstFound"));
    lstFound->setAccessibleName(QStringLiteral("找到的记事"));
    lstFound->setColumnCount(3);
    lstFound->setHeaderLabels({QStringLiteral("日期"), QStringLiteral("农历"), QStringLiteral("记事")});
    lstFound->setRootIsDecorated(false);
    lstFound->setUniformRowHeights(true);
    lstFound->setAllColumnsShowFocus(true);
    lstFound->setItemDelegateForColumn(TextColumn, new ExcerptDelegate(lstFound));
    lstFound->header()->setStretchLastSection(true);
    lstFound->header()->setSectionResizeMode(DateColumn, QHeaderView::ResizeToContents);
    lstFound->header()->setSectionResizeMode(LunarColumn, QHeaderView::ResizeToContents);
    lstFound->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtFind);
    layout->addWidget(lblFound);
    layout->addWidget(lstFound, 1);
    setTabOrder(edtFind, lstFound);

    FFinder = new notes::NoteFinder(databasePath, this);
    FFinder->OnFound = [this](int request, const notes::SearchResult& r) { ShowResult(request, r); };
    FDebounce.setSingleShot(true);
    FDebounce.setInterval(DebounceMs);
    connect(&FDebounce, &QTimer::timeout, this, &TFindNoteFrm::Search);
    connect(edtFind, &QLineEdit::textChanged, this, [this] {
        // Each keystroke restarts the timer, so a search runs only once typing pauses for
        // DebounceMs.
        FDebounce.setInterval(DebounceMs);
        FDebounce.start();
    });
    connect(lstFound, &QTreeWidget::itemDoubleClicked, this, [this] { GoToCurrent(); });
}

TFindNoteFrm::~TFindNoteFrm() = default;

void TFindNoteFrm::Open()
{
    show();
    raise();
    activateWindow();
    edtFind->setFocus();
    edtFind->selectAll();
    // Searches at once, without waiting for the timer, so reopening lists the notes as they now
    // are for the current text.
    Refresh();
}

void TFindNoteFrm::Refresh()
{
    FDebounce.stop();
    Search();
}

void TFindNoteFrm::Search()
{
    FQuery = edtFind->text().trimmed();
    // An empty query is sent as well; the status texts below show that its answer is the notes on
    // this day in earlier years.
    FRequest = FFinder->Find(FQuery, platform::Now().date());
}

void TFindNoteFrm::ShowResult(int request, const notes::SearchResult& r)
{
    if (request != FRequest)
        return; // an older request's answer
    lstFound->clear();
    // The damaged flag is handled before the error check, so OnIndexDamaged is raised for failed
    // searches too.
    if (r.damaged && OnIndexDamaged)
        OnIndexDamaged();
    if (!r.ok) {
        FStatus = QStringLiteral("查找失败：%1").arg(r.error);
        ShowStatus();
        return;
    }
    QList<QTreeWidgetItem*> items;
    for (const notes::NoteHit& hit : r.hits) {
        auto* item = new QTreeWidgetItem;
        item->setText(DateColumn, hit.day.toString(QStringLiteral("yyyy-MM-dd ")) + WeekdayName(hit.day));
        item->setText(LunarColumn, LunarText(hit.day));
        item->setText(TextColumn, hit.excerpt);
        item->setData(DateColumn, DayRole, hit.day);
        item->setData(TextColumn, MatchStartRole, hit.matchStart);
        item->setData(TextColumn, MatchLengthRole, hit.matchLength);
        items.append(item);
    }
    lstFound->addTopLevelItems(items);
    // The first hit becomes current so Enter can go to it at once.
    if (!items.isEmpty())
        lstFound->setCurrentItem(items.first());
    if (FQuery.isEmpty())
        FStatus = r.hits.isEmpty() ? QStringLiteral("往年今日：没有记事") : QStringLiteral("往年今日：%1 天").arg(r.hits.size());
    else if (r.hits.isEmpty())
        FStatus = QStringLiteral("没有找到“%1”").arg(FQuery);
    else if (r.hits.size() >= notes::NoteFinder::Limit)
        FStatus = QStringLiteral("找到 %1 天以上，列出最近的 %1 天").arg(r.hits.size());
    else
        FStatus = QStringLiteral("找到 %1 天").arg(r.hits.size());
    ShowStatus();
}

void TFindNoteFrm::SetIndexState(const QString& text)
{
    FIndexState = text;
    ShowStatus();
}

void TFindNoteFrm::ShowStatus()
{
    // The index state, when set, follows the result text in full-width brackets, as in 找到 3 天（…）.
    lblFound->setText(FIndexState.isEmpty() ? FStatus : FStatus + QStringLiteral("（") + FIndexState + QStringLiteral("）"));
}

void TFindNoteFrm::GoToCurrent()
{
    const QTreeWidgetItem* item = lstFound->currentItem();
    if (!item)
        return;
    const QDate day = item->data(DateColumn, DayRole).toDate();
    // An item without a valid stored day does nothing, nor does an unset OnGoToDay.
    if (day.isValid() && OnGoToDay)
        OnGoToDay(day);
}

bool TFindNoteFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter goes to the selected day; typed just now, the search runs first.
            if (watched == edtFind && FDebounce.isActive())
                Refresh();
            GoToCurrent();
            // Consumed in both watched widgets, so Enter never reaches the dialog's own key
            // handling.
            return true;
        }
        if (watched == edtFind && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            // The arrows move through the list while the field keeps the focus.
            QApplication::sendEvent(lstFound, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
