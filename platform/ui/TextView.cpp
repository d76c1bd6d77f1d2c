#include "platform/ui/TextView.h"

#include "platform/layout/Fonts.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextContainer.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/TextArchive.h"
#include "platform/ui/UndoManager.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPaintDevice>
#include <QStyleOptionGraphicsItem>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

// =============================================================================================
// The group of views of one layout manager
// =============================================================================================

struct UndoRecord {
    Range range;                // the text as it is now (after the change)
    AttributedString replaced;  // what undo puts back there
};

class TextViewGroup;
// Held by each registered undo action: keeps its group alive while the action exists.
struct GroupHold {
    explicit GroupHold(TextViewGroup *g);
    ~GroupHold();
    GroupHold(const GroupHold &) = delete;
    GroupHold &operator=(const GroupHold &) = delete;
    QPointer<TextViewGroup> group;
};

class TextViewGroup : public QObject {
public:
    explicit TextViewGroup(LayoutManager *lm) : layoutManager(lm)
    {
        blink.setInterval(530);
        QObject::connect(&blink, &QTimer::timeout, this, [this] {
            caretOn = !caretOn;
            updateCaret();
        });
    }
    ~TextViewGroup() override
    {
        if (registry().value(layoutManager) == this)
            registry().remove(layoutManager);
    }

    // Undo records registered by the views keep the group (not its views) alive, so that undo
    // still works when every view of the layout manager was replaced by new ones (pages
    // rebuilt): the new views join the same group. The group goes once it has neither views
    // nor records.
    int holds = 0;
    static void releaseIfUnused(TextViewGroup *g)
    {
        if (g && g->views.isEmpty() && g->holds == 0)
            delete g;
    }

    static QHash<const LayoutManager *, TextViewGroup *> &registry()
    {
        static QHash<const LayoutManager *, TextViewGroup *> r;
        return r;
    }
    static TextViewGroup *forLayoutManager(LayoutManager *lm)
    {
        auto &r = registry();
        TextViewGroup *g = r.value(lm);
        if (g && g->views.isEmpty() && g->storageSeen != lm->textStorage()) {
            // Left by the views of a layout manager that is gone (another one lives at its
            // address now): its remaining undo actions must not reach this text.
            r.remove(lm);
            g->layoutManager = nullptr;
            g = nullptr;
        }
        if (!g) {
            g = new TextViewGroup(lm);
            r.insert(lm, g);
        }
        g->storageSeen = lm->textStorage();
        return g;
    }
    const TextStorage *storageSeen = nullptr;  // the text storage of the views' layout manager

    LayoutManager *layoutManager;
    QList<TextView *> views;
    int anchor = 0;
    int active = 0;
    Attributes typing;
    double goalX = std::nan("");
    std::shared_ptr<UndoRecord> typingRecord;
    bool typingChange = false;
    QPointer<UndoManager> openedGroupOn;
    QString preedit;
    int preeditCursor = 0;
    QTimer blink;
    bool caretOn = true;

    TextStorage *storage() const
    {
        for (TextView *v : views)
            if (TextStorage *s = v->textStorage())
                return s;
        return nullptr;
    }
    int textLength() const
    {
        TextStorage *s = storage();
        return s ? s->length() : 0;
    }
    Range selection() const
    {
        const int len = textLength();
        const int a = std::clamp(anchor, 0, len);
        const int b = std::clamp(active, 0, len);
        return Range::fromBounds(std::min(a, b), std::max(a, b));
    }
    bool hasFocus() const
    {
        for (TextView *v : views)
            if (v->isFirstResponder())
                return true;
        return false;
    }
    TextView *focusView() const
    {
        for (TextView *v : views)
            if (v->isFirstResponder())
                return v;
        return nullptr;
    }
    TextView *primaryView() const
    {
        if (TextView *v = focusView())
            return v;
        return views.isEmpty() ? nullptr : views.first();
    }
    void updateAll()
    {
        for (TextView *v : views)
            v->update();
    }
    void updateCaret()
    {
        // Only the caret's own rect needs painting.
        updateCaretAt(selection().location);
    }
    void updateCaretAt(int index)
    {
        TextView *v = primaryView();
        TextView *c = v ? v->viewForCharacterIndex(index) : nullptr;
        if (!c)
            return;
        if (!preedit.isEmpty()) {
            c->update();
            return;
        }
        const QRectF r = c->caretRect(index);
        if (!r.isNull())
            c->update(r.adjusted(-2, -2, 2, 2));
    }
    // Container index of every view (one pass over the layout manager's list).
    static QHash<const TextContainer *, int> containerIndices(const LayoutManager *lm)
    {
        QHash<const TextContainer *, int> h;
        const auto &list = lm->textContainers();
        for (int i = 0; i < list.size(); ++i)
            h.insert(list.at(i).get(), i);
        return h;
    }
    // Repaints the views that show any character of range (whole views).
    void updateRange(Range range)
    {
        TextView *v = primaryView();
        if (!v || !v->layoutManager())
            return;
        LayoutManager *lm = v->layoutManager();
        TextContainer *first = nullptr;
        TextContainer *last = nullptr;
        lm->insertionPointRect(range.location, &first);
        lm->insertionPointRect(range.end(), &last);
        if (!first || !last) {
            updateAll();
            return;
        }
        const auto idx = containerIndices(lm);
        const int a = idx.value(first, -1);
        const int b = idx.value(last, -1);
        for (TextView *view : views) {
            const int i = idx.value(view->textContainer(), -1);
            if (i >= a && i <= b)
                view->update();
        }
    }
    // After an edit at location: the view holding it from the top of its paragraph down, and
    // every later view (the text below may have moved).
    void updateAfterEdit(int location)
    {
        TextView *v = primaryView();
        TextStorage *ts = storage();
        if (!v || !ts || !v->layoutManager() || location < 0) {
            updateAll();
            return;
        }
        LayoutManager *lm = v->layoutManager();
        location = std::clamp(location, 0, ts->length());
        const int paragraphStart = ts->paragraphRange(Range(location, 0)).location;
        TextContainer *c = nullptr;
        const QRectF caret = lm->insertionPointRect(location, &c);
        if (!c) {
            updateAll();
            return;
        }
        double top = caret.top();
        TextContainer *pc = nullptr;
        const QRectF pr = lm->insertionPointRect(paragraphStart, &pc);
        top = pc == c ? std::min(top, pr.top()) : 0;
        // When the next paragraph did not move, only the edited paragraph changed on screen.
        if (!pendingComplex && nextParagraphContainer == c) {
            TextContainer *after = nullptr;
            const int next = nextParagraphBefore + ts->length() - lengthBefore;
            const QRectF r = lm->insertionPointRect(std::clamp(next, 0, ts->length()), &after);
            if (after == c && std::abs(r.top() - nextParagraphRect.top()) < 0.01
                && std::abs(r.bottom() - nextParagraphRect.bottom()) < 0.01) {
                for (TextView *view : views) {
                    if (view->textContainer() == c) {
                        const QRectF b = view->boundingRect();
                        view->update(QRectF(b.left(), top - 8, b.width(), r.bottom() - top + 10));
                    }
                }
                return;
            }
        }
        const auto idx = containerIndices(lm);
        const int ci = idx.value(c, -1);
        for (TextView *view : views) {
            const int i = idx.value(view->textContainer(), -1);
            if (i == ci) {
                const QRectF b = view->boundingRect();
                view->update(QRectF(b.left(), top - 8, b.width(), b.bottom() - top + 8));
            } else if (i > ci || i < 0) {
                view->update();
            }
        }
    }
    // Notes an edit that is about to happen (before the text changes): where it starts, and
    // where the next paragraph starts on screen, to see afterwards whether the text below moved.
    void noteEdit(Range range)
    {
        TextStorage *ts = storage();
        TextView *v = primaryView();
        if (pendingEdit >= 0 || !ts || !v || !v->layoutManager()) {
            pendingComplex = pendingEdit >= 0;
            pendingEdit = pendingEdit < 0 ? range.location : std::min(pendingEdit, range.location);
            return;
        }
        pendingEdit = range.location;
        pendingComplex = false;
        lengthBefore = ts->length();
        nextParagraphBefore = ts->paragraphRange(range).end();
        nextParagraphContainer = nullptr;
        nextParagraphRect = v->layoutManager()->insertionPointRect(nextParagraphBefore, &nextParagraphContainer);
    }
    int pendingEdit = -1;  // lowest location changed since the last change notice
    bool pendingComplex = false;
    int lengthBefore = 0;
    int nextParagraphBefore = 0;
    QRectF nextParagraphRect;
    TextContainer *nextParagraphContainer = nullptr;
    void restartBlink()
    {
        caretOn = true;
        if (hasFocus())
            blink.start();
        else
            blink.stop();
    }

    void applyUndo(const QPointer<UndoManager> &um, const std::shared_ptr<UndoRecord> &rec);
};

GroupHold::GroupHold(TextViewGroup *g) : group(g)
{
    if (g)
        ++g->holds;
}

GroupHold::~GroupHold()
{
    if (group) {
        --group->holds;
        TextViewGroup::releaseIfUnused(group);
    }
}

void TextViewGroup::applyUndo(const QPointer<UndoManager> &um, const std::shared_ptr<UndoRecord> &rec)
{
    TextStorage *ts = storage();
    TextView *v = primaryView();
    if (!ts || !v)
        return;
    const int len = ts->length();
    const int start = std::clamp(rec->range.location, 0, len);
    const Range r(start, std::clamp(rec->range.length, 0, len - start));
    auto inverse = std::make_shared<UndoRecord>(UndoRecord{Range(r.location, rec->replaced.length()),
                                                           ts->attributedSubstring(r)});
    if (um) {
        auto hold = std::make_shared<GroupHold>(this);
        QPointer<UndoManager> m = um;
        um->registerUndo(layoutManager, [hold, m, inverse] {
            if (hold->group)
                hold->group->applyUndo(m, inverse);
        });
    }
    typingRecord.reset();
    noteEdit(r);
    ts->replaceCharacters(r, rec->replaced);
    if (rec->replaced.isEmpty())
        v->setSelection(r.location, r.location, false);
    else
        v->setSelection(r.location, r.location + rec->replaced.length(), false);
    v->didChangeText();
    v->scrollRangeToVisible(Range(r.location, 0));
}

// =============================================================================================
// Notifier, names
// =============================================================================================

TextViewNotifier *TextViewNotifier::instance()
{
    static TextViewNotifier *n = new TextViewNotifier;
    return n;
}

const QString TextView::PrivateMimeType = QStringLiteral("application/x-velmora-texte-attribue");

QString TextView::typingActionName() { return QCoreApplication::translate("TextView", "Frappe"); }
QString TextView::cutActionName() { return QCoreApplication::translate("TextView", "Couper"); }
QString TextView::pasteActionName() { return QCoreApplication::translate("TextView", "Coller"); }

// =============================================================================================
// Construction
// =============================================================================================

TextView::TextView(std::shared_ptr<TextContainer> container, QGraphicsItem *parent)
    : QGraphicsObject(parent), m_container(std::move(container))
{
    setFlag(ItemIsFocusable);
    setFlag(ItemAcceptsInputMethod);
    setFlag(ItemUsesExtendedStyleOption);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::IBeamCursor);
    LayoutManager *lm = m_container ? m_container->layoutManager() : nullptr;
    if (lm) {
        m_group = TextViewGroup::forLayoutManager(lm);
        m_group->views.append(this);
    }
    updateBounds();
}

TextView::~TextView()
{
    if (m_group) {
        m_group->views.removeAll(this);
        if (m_group->views.isEmpty()) {
            if (m_group->openedGroupOn)
                m_group->openedGroupOn->endUndoGrouping();
            m_group->openedGroupOn = nullptr;
            // Views that come later start afresh (selection, typing attributes); only the
            // undo actions go on.
            m_group->anchor = m_group->active = 0;
            m_group->typing = Attributes();
            m_group->goalX = std::nan("");
            m_group->typingRecord.reset();
            m_group->preedit.clear();
            m_group->pendingEdit = -1;
            m_group->blink.stop();
            TextViewGroup::releaseIfUnused(m_group);
        }
    }
}

LayoutManager *TextView::layoutManager() const
{
    LayoutManager *lm = m_container ? m_container->layoutManager() : nullptr;
    return m_group && lm == m_group->layoutManager ? lm : nullptr;
}

TextStorage *TextView::textStorage() const
{
    LayoutManager *lm = layoutManager();
    return lm ? lm->textStorage() : nullptr;
}

QList<TextView *> TextView::groupViews() const
{
    if (!m_group)
        return {const_cast<TextView *>(this)};
    QList<TextView *> views = m_group->views;
    LayoutManager *lm = layoutManager();  // null once the layout manager is gone
    if (!lm)
        return views;
    const auto idx = TextViewGroup::containerIndices(lm);
    std::stable_sort(views.begin(), views.end(), [&idx](TextView *a, TextView *b) {
        return idx.value(a->textContainer(), INT_MAX) < idx.value(b->textContainer(), INT_MAX);
    });
    return views;
}

TextView *TextView::viewForCharacterIndex(int index) const
{
    LayoutManager *lm = layoutManager();
    if (!lm || !m_group)
        return nullptr;
    index = std::clamp(index, 0, m_group->textLength());
    TextContainer *c = nullptr;
    lm->insertionPointRect(index, &c);
    if (!c)
        return nullptr;
    for (TextView *v : m_group->views)
        if (v->textContainer() == c)
            return v;
    return nullptr;
}

UndoManager *TextView::undoManager() const
{
    if (m_delegate) {
        if (UndoManager *um = m_delegate->undoManagerForTextView(const_cast<TextView *>(this)))
            return um;
    }
    return m_undoManager.data();
}

// =============================================================================================
// Selection and typing attributes
// =============================================================================================

Range TextView::selectedRange() const { return m_group ? m_group->selection() : Range(); }

int TextView::selectionAnchor() const
{
    return m_group ? std::clamp(m_group->anchor, 0, m_group->textLength()) : 0;
}

void TextView::setSelectedRange(Range range)
{
    if (!m_group)
        return;
    const int len = m_group->textLength();
    const int start = std::clamp(range.location, 0, len);
    const int end = std::clamp(range.location + std::max(range.length, 0), start, len);
    m_group->goalX = std::nan("");
    setSelection(start, end, true);
}

void TextView::selectAll()
{
    if (m_group)
        setSelection(0, m_group->textLength(), true);
}

Attributes TextView::typingAttributes() const { return m_group ? m_group->typing : Attributes(); }

void TextView::setTypingAttributes(const Attributes &attributes)
{
    if (m_group)
        m_group->typing = attributes.without(Attr::Attachment);
}

static Attributes attributesForTyping(const TextStorage *ts, Range sel, const Attributes &current)
{
    const int len = ts->length();
    if (len == 0)
        return current;
    int i;
    if (sel.length > 0) {
        i = sel.location;
    } else {
        const int c = sel.location;
        const QString &s = ts->string();
        if (c > 0 && !AttributedString::isParagraphSeparator(s.at(c - 1)))
            i = c - 1;
        else if (c < len)
            i = c;
        else
            i = c - 1;
    }
    return ts->attributes(std::clamp(i, 0, len - 1)).without(Attr::Attachment);
}

void TextView::setSelection(int anchor, int active, bool userMove)
{
    if (!m_group)
        return;
    TextStorage *ts = textStorage();
    const int len = m_group->textLength();
    const Range old = m_group->selection();
    m_group->anchor = std::clamp(anchor, 0, len);
    m_group->active = std::clamp(active, 0, len);
    if (userMove)
        breakUndoCoalescing();
    const Range now = m_group->selection();
    if (ts && !m_group->typingChange)
        m_group->typing = attributesForTyping(ts, now, m_group->typing);
    m_group->restartBlink();
    if (old.length == 0 && now.length == 0 && m_group->preedit.isEmpty()) {
        m_group->updateCaretAt(old.location);
        m_group->updateCaretAt(now.location);
    } else if (old != now) {
        m_group->updateRange(old);
        m_group->updateRange(now);
    }
    if (old != now) {
        emit selectionChanged(this);
        emit TextViewNotifier::instance()->selectionDidChange(this);
        if (m_delegate)
            m_delegate->textViewDidChangeSelection(this, old);
    }
}

// =============================================================================================
// Change protocol
// =============================================================================================

bool TextView::shouldChangeText(Range range, const std::optional<QString> &replacement)
{
    TextStorage *ts = textStorage();
    if (!m_editable || !ts || !m_group)
        return false;
    const int len = ts->length();
    const int start = std::clamp(range.location, 0, len);
    range = Range(start, std::clamp(range.length, 0, len - start));
    if (m_delegate && !m_delegate->textViewShouldChangeText(this, range, replacement))
        return false;
    m_group->noteEdit(range);

    UndoManager *um = m_allowsUndo ? undoManager() : nullptr;
    if (!um || !um->isUndoRegistrationEnabled())
        return true;
    const int newLength = replacement ? int(replacement->size()) : range.length;
    TextViewGroup *g = m_group;

    // Typing extends the step it began while nothing else happened in between.
    if (g->typingChange && g->typingRecord && um->isCoalescingWith(g->typingRecord.get())) {
        UndoRecord &rec = *g->typingRecord;
        if (range.length == 0 && range.location == rec.range.end()) {
            rec.range.length += newLength;
            return true;
        }
        if (newLength == 0 && range.length > 0) {
            if (range.end() == rec.range.end() && range.location >= rec.range.location) {
                rec.range.length -= range.length;  // typed characters taken back
                return true;
            }
            if (rec.range.length == 0 && range.end() == rec.range.location) {
                MutableAttributedString m(ts->attributedSubstring(range));
                m.append(rec.replaced);
                rec.replaced = m.copy();
                rec.range.location = range.location;
                return true;
            }
            if (range.location == rec.range.end()) {
                MutableAttributedString m(rec.replaced);
                m.append(ts->attributedSubstring(range));
                rec.replaced = m.copy();
                return true;
            }
        }
    }

    if (g->openedGroupOn) {  // a change that was never finished
        UndoManager *open = g->openedGroupOn;
        g->openedGroupOn = nullptr;
        open->endUndoGrouping();
    }
    if (um->groupingLevel() == 0) {
        um->beginUndoGrouping();
        g->openedGroupOn = um;
    }
    auto rec = std::make_shared<UndoRecord>(UndoRecord{Range(range.location, newLength), ts->attributedSubstring(range)});
    auto hold = std::make_shared<GroupHold>(g);
    QPointer<UndoManager> m(um);
    um->registerUndo(g->layoutManager, [hold, m, rec] {
        if (hold->group)
            hold->group->applyUndo(m, rec);
    });
    if (g->typingChange) {
        g->typingRecord = rec;
        um->setCoalescingKey(rec.get());
        um->setActionName(typingActionName());
    } else {
        g->typingRecord.reset();
    }
    return true;
}

void TextView::didChangeText()
{
    if (m_group && m_group->openedGroupOn) {
        UndoManager *um = m_group->openedGroupOn;
        m_group->openedGroupOn = nullptr;
        um->endUndoGrouping();
    }
    if (m_group) {
        for (TextView *v : m_group->views)
            v->updateBounds();
        const int at = m_group->pendingEdit;
        // Without a known location (an edit made around the protocol) everything is repainted.
        if (at >= 0)
            m_group->updateAfterEdit(at);
        else
            m_group->updateAll();
        m_group->pendingEdit = -1;
        m_group->pendingComplex = false;
    } else {
        update();
    }
    emit textChanged(this);
    emit TextViewNotifier::instance()->textDidChange(this);
    if (m_delegate)
        m_delegate->textViewDidChangeText(this);
}

void TextView::breakUndoCoalescing()
{
    if (!m_group)
        return;
    if (m_group->typingRecord) {
        if (UndoManager *um = undoManager()) {
            if (um->isCoalescingWith(m_group->typingRecord.get()))
                um->breakCoalescing();
        }
    }
    m_group->typingRecord.reset();
}

void TextView::replaceAsTyping(Range range, const QString &text)
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    m_group->typingChange = true;
    const bool ok = shouldChangeText(range, text);
    m_group->typingChange = false;
    if (!ok)
        return;
    const int len = ts->length();
    const int start = std::clamp(range.location, 0, len);
    range = Range(start, std::clamp(range.length, 0, len - start));
    const Attributes attrs = m_group->typing;
    ts->replaceCharacters(range, AttributedString(text, attrs));
    // The typing attributes stay what they were (a line feed must not take the next paragraph's).
    m_group->typingChange = true;
    setSelection(range.location + int(text.size()), range.location + int(text.size()), false);
    m_group->typingChange = false;
    m_group->typing = attrs;
    didChangeText();
    m_group->goalX = std::nan("");
    scrollRangeToVisible(Range(m_group->active, 0));
    followCaret();
}

void TextView::insertText(const QString &text, Range replacementRange)
{
    if (!m_group)
        return;
    const Range r = replacementRange.isNotFound() ? m_group->selection() : replacementRange;
    replaceAsTyping(r, text);
}

void TextView::insertAttributedText(const AttributedString &text, const QString &actionName)
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    breakUndoCoalescing();
    const Range r = m_group->selection();
    if (!shouldChangeText(r, text.string()))
        return;
    ts->replaceCharacters(r, text);
    setSelection(r.location + text.length(), r.location + text.length(), false);
    didChangeText();
    if (!actionName.isEmpty()) {
        if (UndoManager *um = undoManager(); um && m_allowsUndo)
            um->setActionName(actionName);
    }
    scrollRangeToVisible(Range(m_group->active, 0));
    followCaret();
}

void TextView::deleteRange(Range range)
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group || range.length <= 0)
        return;
    m_group->typingChange = true;
    const bool ok = shouldChangeText(range, QString());
    m_group->typingChange = false;
    if (!ok)
        return;
    ts->deleteCharacters(range);
    setSelection(range.location, range.location, false);
    didChangeText();
    m_group->goalX = std::nan("");
    scrollRangeToVisible(Range(range.location, 0));
    followCaret();
}

// =============================================================================================
// Commands
// =============================================================================================

void TextView::insertNewline() { insertText(QStringLiteral("\n")); }
void TextView::insertTab() { insertText(QStringLiteral("\t")); }

static int previousCharacter(const QString &s, int i)
{
    if (i <= 0)
        return 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    f.setPosition(i);
    const int p = f.toPreviousBoundary();
    return p < 0 ? i - 1 : p;
}

static int nextCharacter(const QString &s, int i)
{
    if (i >= s.size())
        return int(s.size());
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    f.setPosition(i);
    const int p = f.toNextBoundary();
    return p < 0 ? i + 1 : p;
}

static int previousWordStart(const QString &s, int i)
{
    QTextBoundaryFinder f(QTextBoundaryFinder::Word, s);
    f.setPosition(std::clamp(i, 0, int(s.size())));
    while (f.toPreviousBoundary() != -1) {
        if (f.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            return f.position();
    }
    return 0;
}

static int nextWordEnd(const QString &s, int i)
{
    QTextBoundaryFinder f(QTextBoundaryFinder::Word, s);
    f.setPosition(std::clamp(i, 0, int(s.size())));
    while (f.toNextBoundary() != -1) {
        if (f.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
            return f.position();
    }
    return int(s.size());
}

void TextView::deleteBackward()
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    const Range sel = m_group->selection();
    if (sel.length > 0) {
        deleteRange(sel);
        return;
    }
    if (sel.location == 0)
        return;
    // Backspace takes one code point back (an accent typed after its letter goes alone).
    const QString &s = ts->string();
    int from = sel.location - 1;
    if (from > 0 && s.at(from).isLowSurrogate() && s.at(from - 1).isHighSurrogate())
        --from;
    else if (s.at(from) == QLatin1Char('\n') && from > 0 && s.at(from - 1) == QLatin1Char('\r'))
        --from;
    deleteRange(Range::fromBounds(from, sel.location));
}

void TextView::deleteForward()
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    const Range sel = m_group->selection();
    if (sel.length > 0) {
        deleteRange(sel);
        return;
    }
    if (sel.location >= ts->length())
        return;
    deleteRange(Range::fromBounds(sel.location, nextCharacter(ts->string(), sel.location)));
}

void TextView::deleteWordBackward()
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    const Range sel = m_group->selection();
    if (sel.length > 0)
        return deleteRange(sel);
    deleteRange(Range::fromBounds(previousWordStart(ts->string(), sel.location), sel.location));
}

void TextView::deleteWordForward()
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    const Range sel = m_group->selection();
    if (sel.length > 0)
        return deleteRange(sel);
    deleteRange(Range::fromBounds(sel.location, nextWordEnd(ts->string(), sel.location)));
}

QMimeData *TextView::mimeDataForRange(Range range) const
{
    TextStorage *ts = textStorage();
    auto *data = new QMimeData;
    if (!ts)
        return data;
    const AttributedString part = ts->attributedSubstring(range);
    QString plain = part.string();
    plain.replace(QChar(0x2029), QLatin1Char('\n'));
    plain.replace(QChar(0x2028), QLatin1Char('\n'));
    plain.remove(QChar(0xFFFC));
    data->setText(plain);
    if (auto bytes = TextArchive::encode(part))
        data->setData(PrivateMimeType, *bytes);
    return data;
}

std::optional<AttributedString> TextView::attributedTextFromMimeData(const QMimeData *data) const
{
    if (!data)
        return std::nullopt;
    if (data->hasFormat(PrivateMimeType)) {
        if (auto text = TextArchive::decode(data->data(PrivateMimeType)))
            return text;
    }
    if (data->hasText()) {
        QString plain = data->text();
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        plain.remove(QChar(0xFFFC));
        plain.remove(QChar(0));
        return AttributedString(plain, typingAttributes());
    }
    return std::nullopt;
}

void TextView::copy()
{
    const Range sel = selectedRange();
    if (sel.length <= 0)
        return;
    QApplication::clipboard()->setMimeData(mimeDataForRange(sel));
}

void TextView::cut()
{
    TextStorage *ts = textStorage();
    const Range sel = selectedRange();
    if (!ts || sel.length <= 0 || !m_editable)
        return;
    breakUndoCoalescing();
    // What is cut goes to the clipboard also when a subclass carries the deletion out itself
    // in its check and answers false (the text changed); a refused cut leaves it alone.
    const AttributedString before = ts->attributedSubstring(sel);
    const int lengthBefore = ts->length();
    std::unique_ptr<QMimeData> data(mimeDataForRange(sel));
    if (!shouldChangeText(sel, QString())) {
        if (ts->length() != lengthBefore || ts->attributedSubstring(sel) != before)
            QApplication::clipboard()->setMimeData(data.release());
        return;
    }
    QApplication::clipboard()->setMimeData(data.release());
    ts->deleteCharacters(sel);
    setSelection(sel.location, sel.location, false);
    didChangeText();
    if (UndoManager *um = undoManager(); um && m_allowsUndo)
        um->setActionName(cutActionName());
    followCaret();
}

void TextView::paste()
{
    if (!m_editable)
        return;
    if (auto text = attributedTextFromMimeData(QApplication::clipboard()->mimeData()))
        insertAttributedText(*text, pasteActionName());
}

void TextView::undo()
{
    breakUndoCoalescing();
    if (UndoManager *um = undoManager())
        um->undo();
}

void TextView::redo()
{
    breakUndoCoalescing();
    if (UndoManager *um = undoManager())
        um->redo();
}

Range TextView::wordRangeAt(int index) const
{
    TextStorage *ts = textStorage();
    if (!ts || ts->length() == 0)
        return Range();
    const QString &s = ts->string();
    index = std::clamp(index, 0, int(s.size()) - 1);
    if (AttributedString::isParagraphSeparator(s.at(index)) && index > 0)
        --index;
    QTextBoundaryFinder f(QTextBoundaryFinder::Word, s);
    f.setPosition(index);
    int start = index;
    if (!f.isAtBoundary())
        start = f.toPreviousBoundary();
    f.setPosition(index);
    int end = f.toNextBoundary();
    if (start < 0)
        start = 0;
    if (end < 0)
        end = int(s.size());
    return Range::fromBounds(start, end);
}

Range TextView::paragraphRangeAt(int index) const
{
    TextStorage *ts = textStorage();
    if (!ts)
        return Range();
    return ts->paragraphRange(Range(std::clamp(index, 0, ts->length()), 0));
}

// =============================================================================================
// Movement
// =============================================================================================

static QRectF lineRectFor(LayoutManager *lm, int index, TextContainer *c, const QRectF &caret)
{
    const int len = lm->numberOfGlyphs();
    if (index >= len) {
        if (lm->extraLineFragmentTextContainer() == c)
            return lm->extraLineFragmentRect();
        if (len == 0)
            return caret;
        index = len - 1;
    }
    Range cr;
    if (lm->textContainerForGlyphAtIndex(index, &cr) != c)
        return caret;
    return lm->lineFragmentRectForGlyphAtIndex(index);
}

int TextView::verticalMove(int from, int direction)
{
    LayoutManager *lm = layoutManager();
    const int len = m_group->textLength();
    TextContainer *c = nullptr;
    const QRectF caret = lm->insertionPointRect(from, &c);
    if (!c)
        return direction < 0 ? 0 : len;
    if (std::isnan(m_group->goalX))
        m_group->goalX = caret.left();
    const double x = m_group->goalX;
    const QRectF line = lineRectFor(lm, from, c, caret);
    const QRectF used = lm->usedRectForTextContainer(c);
    const int ci = lm->indexOfTextContainer(c);
    auto hasText = [lm](TextContainer *k) {
        return lm->glyphRangeForTextContainer(k).length > 0 || lm->extraLineFragmentTextContainer() == k;
    };
    double y;
    if (direction > 0) {
        y = line.bottom() + 0.5;
        if (y >= used.bottom() - 0.01) {
            TextContainer *next = nullptr;
            for (int k = ci + 1; k < lm->containerCount() && !next; ++k)
                if (hasText(lm->textContainer(k)))
                    next = lm->textContainer(k);
            if (!next)
                return len;
            c = next;
            y = lm->usedRectForTextContainer(next).top() + 0.5;
        }
    } else {
        y = line.top() - 0.5;
        if (y <= used.top() + 0.01) {
            TextContainer *prev = nullptr;
            for (int k = ci - 1; k >= 0 && !prev; --k)
                if (hasText(lm->textContainer(k)))
                    prev = lm->textContainer(k);
            if (!prev)
                return 0;
            c = prev;
            y = lm->usedRectForTextContainer(prev).bottom() - 0.5;
        }
    }
    const int idx = lm->insertionIndexForPoint(QPointF(x, y), c);
    return idx < 0 ? from : idx;
}

int TextView::pageMove(int from, int direction)
{
    TextView *v = viewForCharacterIndex(from);
    if (!v)
        v = this;
    const QRectF caret = v->caretRect(from);
    const QPointF p = v->mapToScene(caret.isNull() ? QPointF() : caret.center());
    double h = m_container ? std::min(m_container->height(), 800.0) : 600;
    QGraphicsView *gv = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    if (gv) {
        h = gv->mapToScene(gv->viewport()->rect()).boundingRect().height() * 0.9;
        gv->ensureVisible(QRectF(p + QPointF(0, direction * h), QSizeF(1, 1)), 0, 0);
    }
    const QPointF target = p + QPointF(0, direction * h);
    const int idx = characterIndexForScenePoint(target);
    if (idx == from)
        return direction < 0 ? 0 : m_group->textLength();
    return idx;
}

int TextView::movedIndex(Movement movement, int from, bool extending)
{
    Q_UNUSED(extending);
    TextStorage *ts = textStorage();
    LayoutManager *lm = layoutManager();
    const QString &s = ts->string();
    const int len = int(s.size());
    switch (movement) {
    case Movement::Left:
        return previousCharacter(s, from);
    case Movement::Right:
        return nextCharacter(s, from);
    case Movement::WordLeft:
        return previousWordStart(s, from);
    case Movement::WordRight:
        return nextWordEnd(s, from);
    case Movement::Up:
        return verticalMove(from, -1);
    case Movement::Down:
        return verticalMove(from, +1);
    case Movement::PageUp:
        return pageMove(from, -1);
    case Movement::PageDown:
        return pageMove(from, +1);
    case Movement::DocumentStart:
        return 0;
    case Movement::DocumentEnd:
        return len;
    case Movement::LineStart:
    case Movement::LineEnd: {
        if (len == 0)
            return 0;
        if (from >= len && (lm->extraLineFragmentTextContainer() != nullptr))
            return len;  // the empty last line
        Range line;
        lm->lineFragmentRectForGlyphAtIndex(std::min(from, len - 1), &line);
        if (line.length <= 0)
            return from;
        if (movement == Movement::LineStart)
            return line.location;
        int end = line.end();
        const QChar last = s.at(end - 1);
        if (AttributedString::isParagraphSeparator(last) || last == QChar(0x2028) || last == QChar(0x0B)
            || last == QChar(0x0C) || last == QChar(0x1D))
            --end;
        if (end > line.location && s.at(end - 1) == QLatin1Char('\r') && last == QLatin1Char('\n'))
            --end;
        return end;
    }
    }
    return from;
}

void TextView::moveCaret(Movement movement, bool extendSelection)
{
    if (!m_group || !textStorage() || !layoutManager())
        return;
    const bool vertical = movement == Movement::Up || movement == Movement::Down || movement == Movement::PageUp
                          || movement == Movement::PageDown;
    if (!vertical)
        m_group->goalX = std::nan("");
    const Range sel = m_group->selection();
    if (!extendSelection && sel.length > 0) {
        if (movement == Movement::Left || movement == Movement::Right) {
            const int to = movement == Movement::Left ? sel.location : sel.end();
            setSelection(to, to, true);
            scrollRangeToVisible(Range(to, 0));
            followCaret();
            return;
        }
    }
    int from;
    if (extendSelection)
        from = std::clamp(m_group->active, 0, m_group->textLength());
    else if (movement == Movement::Up || movement == Movement::PageUp || movement == Movement::LineStart
             || movement == Movement::WordLeft)
        from = sel.location;
    else
        from = sel.end();
    const double goal = m_group->goalX;
    const int to = movedIndex(movement, from, extendSelection);
    if (extendSelection)
        setSelection(m_group->anchor, to, true);
    else
        setSelection(to, to, true);
    if (vertical)
        m_group->goalX = std::isnan(goal) ? m_group->goalX : goal;
    scrollRangeToVisible(Range(to, 0));
    followCaret();
}

void TextView::followCaret()
{
    if (!m_group || !m_group->hasFocus())
        return;
    TextView *v = viewForCharacterIndex(m_group->active);
    if (v && !v->isFirstResponder())
        v->makeFirstResponder();
}

// =============================================================================================
// Focus, geometry, scrolling
// =============================================================================================

bool TextView::isFirstResponder() const
{
    return hasFocus() || (scene() && scene()->focusItem() == this);
}

void TextView::makeFirstResponder()
{
    setFocus(Qt::OtherFocusReason);
    if (m_group)
        m_group->restartBlink();
}

QRectF TextView::caretRect(int index) const
{
    LayoutManager *lm = layoutManager();
    if (!lm || !m_group)
        return QRectF();
    TextContainer *c = nullptr;
    const QRectF r = lm->insertionPointRect(std::clamp(index, 0, m_group->textLength()), &c);
    if (c != m_container.get())
        return QRectF();
    return r;
}

int TextView::characterIndexForPoint(QPointF point) const
{
    LayoutManager *lm = layoutManager();
    if (!lm)
        return 0;
    const int idx = lm->insertionIndexForPoint(point, m_container.get());
    if (idx >= 0)
        return idx;
    const Range r = lm->glyphRangeForTextContainer(m_container.get());
    return std::clamp(r.location, 0, m_group ? m_group->textLength() : 0);
}

int TextView::characterIndexForScenePoint(QPointF scenePoint) const
{
    TextView *best = nullptr;
    double bestDistance = 0;
    for (TextView *v : groupViews()) {
        if (v->scene() != scene() || !v->isVisible())
            continue;
        const QRectF r = v->mapRectToScene(QRectF(QPointF(0, 0), v->m_container->size()).intersected(v->boundingRect().adjusted(1, 0, -1, 0)));
        const double dx = scenePoint.x() < r.left() ? r.left() - scenePoint.x()
                          : scenePoint.x() > r.right() ? scenePoint.x() - r.right() : 0;
        const double dy = scenePoint.y() < r.top() ? r.top() - scenePoint.y()
                          : scenePoint.y() > r.bottom() ? scenePoint.y() - r.bottom() : 0;
        const double d = dx * dx + dy * dy;
        if (!best || d < bestDistance) {
            best = v;
            bestDistance = d;
        }
        if (d == 0)
            break;
    }
    if (!best)
        return selectedRange().location;
    QPointF local = best->mapFromScene(scenePoint);
    const QSizeF size = best->m_container->size();
    local.setX(std::clamp(local.x(), 0.0, std::max(0.0, size.width())));
    local.setY(std::clamp(local.y(), 0.0, std::max(0.0, std::min(size.height(), best->boundingRect().bottom()))));
    return best->characterIndexForPoint(local);
}

void TextView::scrollRangeToVisible(Range range)
{
    TextView *v = viewForCharacterIndex(range.location);
    if (!v || !v->scene())
        return;
    const QRectF caret = v->caretRect(range.location);
    if (caret.isNull())
        return;
    const QRectF sceneRect = v->mapRectToScene(caret.adjusted(-2, 0, 2, 0));
    for (QGraphicsView *gv : v->scene()->views())
        gv->ensureVisible(sceneRect, 16, 16);
}

void TextView::updateGroup()
{
    if (m_group)
        m_group->updateAll();
    else
        update();
}

QString TextView::preeditString() const { return m_group ? m_group->preedit : QString(); }

void TextView::updateBounds()
{
    QSizeF size = m_container ? m_container->size() : QSizeF();
    LayoutManager *lm = layoutManager();
    if (m_container && lm && (size.width() >= TextContainer::Unlimited || m_container->hasUnlimitedHeight())) {
        const QRectF used = lm->usedRectForTextContainer(m_container.get());
        if (size.width() >= TextContainer::Unlimited)
            size.setWidth(std::max(used.right(), 20.0));
        if (m_container->hasUnlimitedHeight())
            size.setHeight(std::max(used.bottom() + 4, 20.0));
    }
    const QRectF b(-2, 0, size.width() + 4, size.height());
    if (b != m_bounds) {
        prepareGeometryChange();
        m_bounds = b;
    }
}

QRectF TextView::boundingRect() const { return m_bounds; }

bool TextView::onScreen(QPainter *painter, QWidget *widget) const
{
    if (!m_screenMarks)
        return false;
    if (widget)
        return true;
    const int type = painter && painter->device() ? painter->device()->devType() : 0;
    return type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget;
}

static QFont fontOf(const Attributes &a)
{
    const AttributeValue f = a.value(Attr::Font);
    return Fonts::resolve(f.isFont() ? f.font() : FontDescriptor::defaultFont());
}

void TextView::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    LayoutManager *lm = layoutManager();
    if (!lm || !m_group || !lm->textStorage())
        return;
    const bool screen = onScreen(painter, widget);
    const Range sel = m_group->selection();
    const bool focused = m_group->hasFocus();
    if (screen && sel.length > 0) {
        const QColor highlight = focused ? QColor(0xB3, 0xD7, 0xFF) : QColor(0xDC, 0xDC, 0xDC);
        for (const QRectF &r : lm->selectionRectsForCharacterRange(sel, m_container.get()))
            painter->fillRect(r, highlight);
    }
    LayoutManager::DrawOptions options;
    options.screen = screen;
    if (option)
        options.clip = option->exposedRect;
    lm->drawTextContainer(painter, m_container.get(), QPointF(0, 0), options);

    if (!screen || sel.length > 0)
        return;
    const QRectF caret = caretRect(sel.location);
    if (caret.isNull())
        return;
    if (!m_group->preedit.isEmpty()) {
        const QFont f = fontOf(m_group->typing);
        QFontMetricsF fm(f, Fonts::device());
        const QRectF box(caret.left(), caret.top(), fm.horizontalAdvance(m_group->preedit) + 2, caret.height());
        painter->save();
        painter->fillRect(box, QColor(255, 255, 255, 230));
        painter->setFont(f);
        painter->setPen(QColor(0x20, 0x20, 0x20));
        const double baseline = caret.top() + (caret.height() + fm.ascent() - fm.descent()) / 2;
        painter->drawText(QPointF(caret.left() + 1, baseline), m_group->preedit);
        painter->drawLine(QPointF(box.left(), baseline + 2), QPointF(box.right(), baseline + 2));
        if (focused) {
            const double cx = caret.left() + 1
                              + fm.horizontalAdvance(m_group->preedit.left(std::clamp(m_group->preeditCursor, 0,
                                                                                      int(m_group->preedit.size()))));
            painter->fillRect(QRectF(cx, caret.top(), 1, caret.height()), m_caretColor);
        }
        painter->restore();
        return;
    }
    if (focused && m_group->caretOn)
        painter->fillRect(QRectF(caret.left(), caret.top(), std::max(1.0, caret.width()), caret.height()), m_caretColor);
}

// =============================================================================================
// Events
// =============================================================================================

void TextView::keyPressEvent(QKeyEvent *event)
{
    if (!m_group || !textStorage()) {
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int key = event->key();

    if (event->matches(QKeySequence::Undo) || (ctrl && !shift && key == Qt::Key_Z)) {
        undo();
    } else if (event->matches(QKeySequence::Redo) || (ctrl && shift && key == Qt::Key_Z) || (ctrl && key == Qt::Key_Y)) {
        redo();
    } else if (event->matches(QKeySequence::Copy) || (ctrl && key == Qt::Key_C)) {
        copy();
    } else if (event->matches(QKeySequence::Cut) || (ctrl && key == Qt::Key_X)) {
        cut();
    } else if (event->matches(QKeySequence::Paste) || (ctrl && key == Qt::Key_V)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll) || (ctrl && key == Qt::Key_A)) {
        selectAll();
    } else {
        switch (key) {
        case Qt::Key_Left:
            moveCaret(ctrl ? Movement::WordLeft : Movement::Left, shift);
            break;
        case Qt::Key_Right:
            moveCaret(ctrl ? Movement::WordRight : Movement::Right, shift);
            break;
        case Qt::Key_Up:
            moveCaret(Movement::Up, shift);
            break;
        case Qt::Key_Down:
            moveCaret(Movement::Down, shift);
            break;
        case Qt::Key_Home:
            moveCaret(ctrl ? Movement::DocumentStart : Movement::LineStart, shift);
            break;
        case Qt::Key_End:
            moveCaret(ctrl ? Movement::DocumentEnd : Movement::LineEnd, shift);
            break;
        case Qt::Key_PageUp:
            moveCaret(Movement::PageUp, shift);
            break;
        case Qt::Key_PageDown:
            moveCaret(Movement::PageDown, shift);
            break;
        case Qt::Key_Backspace:
            if (m_editable)
                ctrl ? deleteWordBackward() : deleteBackward();
            break;
        case Qt::Key_Delete:
            if (m_editable)
                ctrl ? deleteWordForward() : deleteForward();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_editable)
                shift ? insertText(QString(QChar(0x2028))) : insertNewline();
            break;
        case Qt::Key_Tab:
            if (m_editable && !ctrl)
                insertTab();
            break;
        case Qt::Key_Escape:
        case Qt::Key_Backtab:
            event->ignore();
            return;
        default: {
            const QString text = event->text();
            bool printable = !text.isEmpty() && !ctrl && !(mods & Qt::MetaModifier);
            for (QChar ch : text)
                if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || (ch.category() == QChar::Other_Control))
                    printable = false;
            if (!printable) {
                event->ignore();
                return;
            }
            if (m_editable)
                insertText(text);
        }
        }
    }
    event->accept();
}

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    if (!m_group || !m_editable || !textStorage()) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        // A plain commit replaces the selection as typed text does (NotFound), so that what
        // subclasses do to typed characters applies to input-method text too.
        Range r(Range::NotFound, 0);
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const int start = m_group->selection().location + event->replacementStart();
            r = Range(std::max(0, start), std::max(0, event->replacementLength()));
        }
        m_group->preedit.clear();
        if (!commit.isEmpty())
            insertText(commit, r);
        else
            deleteRange(r);
    }
    m_group->preedit = event->preeditString();
    m_group->preeditCursor = int(m_group->preedit.size());
    for (const QInputMethodEvent::Attribute &a : event->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            m_group->preeditCursor = a.start;
    m_group->updateAll();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return QGraphicsObject::inputMethodQuery(query);
    const Range sel = m_group->selection();
    const Range para = ts->paragraphRange(Range(sel.location, 0));
    int contentsEnd = para.end();
    while (contentsEnd > para.location && AttributedString::isParagraphSeparator(ts->string().at(contentsEnd - 1)))
        --contentsEnd;
    switch (query) {
    case Qt::ImEnabled:
        return m_editable;
    case Qt::ImCursorRectangle: {
        QRectF r = caretRect(m_group->active);
        return r.isNull() ? QRectF(0, 0, 1, 12) : r;
    }
    case Qt::ImFont:
        return fontOf(m_group->typing);
    case Qt::ImCursorPosition:
        return std::clamp(m_group->active, 0, ts->length()) - para.location;
    case Qt::ImAnchorPosition:
        return std::clamp(m_group->anchor, 0, ts->length()) - para.location;
    case Qt::ImSurroundingText:
        return ts->string().mid(para.location, contentsEnd - para.location);
    case Qt::ImCurrentSelection:
        return ts->string().mid(sel.location, sel.length);
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QGraphicsObject::inputMethodQuery(query);
    }
}

static qint64 nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void TextView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selectable || !m_group || !textStorage()) {
        event->ignore();
        return;
    }
    makeFirstResponder();
    const int idx = characterIndexForPoint(event->pos());
    m_group->goalX = std::nan("");
    // A third click soon after a double click selects the paragraph.
    if (m_lastDoubleClickMs >= 0 && nowMs() - m_lastDoubleClickMs <= QApplication::doubleClickInterval()
        && (event->pos() - m_lastDoubleClickPos).manhattanLength() < 6) {
        m_lastDoubleClickMs = -1;
        m_granularity = Granularity::Paragraph;
        m_dragOriginRange = paragraphRangeAt(idx);
        m_dragging = true;
        setSelection(m_dragOriginRange.location, m_dragOriginRange.end(), true);
        event->accept();
        return;
    }
    m_lastDoubleClickMs = -1;
    if (m_delegate) {
        LayoutManager *lm = layoutManager();
        double fraction = 0;
        const int glyph = lm->glyphIndexForPoint(event->pos(), m_container.get(), &fraction);
        // Only a press on the link's own glyph counts, not one beside the end of its line.
        if (glyph >= 0 && glyph < textStorage()->length()
            && lm->boundingRectForGlyphRange(Range(glyph, 1), m_container.get()).adjusted(-1, -1, 1, 1).contains(event->pos())) {
            const AttributeValue link = textStorage()->attribute(Attr::Link, glyph);
            if (link.isValid() && m_delegate->textViewClickedOnLink(this, link, glyph)) {
                event->accept();
                return;
            }
        }
    }
    m_granularity = Granularity::Character;
    if (event->modifiers() & Qt::ShiftModifier) {
        m_dragOrigin = selectionAnchor();
        setSelection(m_dragOrigin, idx, true);
    } else {
        m_dragOrigin = idx;
        setSelection(idx, idx, true);
    }
    m_dragging = true;
    event->accept();
}

void TextView::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selectable || !m_group || !textStorage()) {
        event->ignore();
        return;
    }
    const int idx = characterIndexForPoint(event->pos());
    m_granularity = Granularity::Word;
    m_dragOriginRange = wordRangeAt(idx);
    m_dragging = true;
    m_lastDoubleClickMs = nowMs();
    m_lastDoubleClickPos = event->pos();
    setSelection(m_dragOriginRange.location, m_dragOriginRange.end(), true);
    event->accept();
}

void TextView::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton) || !m_group) {
        event->ignore();
        return;
    }
    const int idx = characterIndexForScenePoint(event->scenePos());
    switch (m_granularity) {
    case Granularity::Character:
        setSelection(m_dragOrigin, idx, true);
        break;
    case Granularity::Word:
    case Granularity::Paragraph: {
        const Range unit = m_granularity == Granularity::Word ? wordRangeAt(idx) : paragraphRangeAt(idx);
        if (idx < m_dragOriginRange.location)
            setSelection(m_dragOriginRange.end(), unit.location, true);
        else
            setSelection(m_dragOriginRange.location, std::max(unit.end(), m_dragOriginRange.end()), true);
        break;
    }
    }
    if (scene()) {
        for (QGraphicsView *gv : scene()->views())
            gv->ensureVisible(QRectF(event->scenePos(), QSizeF(1, 1)), 8, 8);
    }
    event->accept();
}

void TextView::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = false;
    followCaret();
    event->accept();
}

bool TextView::sceneEvent(QEvent *event)
{
    // Items give Tab to the focus chain; an editable text view takes it as a character.
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Tab && m_editable
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            keyPressEvent(k);
            return true;
        }
    }
    return QGraphicsObject::sceneEvent(event);
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QGraphicsObject::focusInEvent(event);
    if (m_group) {
        m_group->restartBlink();
        m_group->updateAll();
    }
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QGraphicsObject::focusOutEvent(event);
    if (m_group) {
        m_group->restartBlink();
        m_group->updateAll();
    }
}
