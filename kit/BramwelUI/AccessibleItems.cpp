/*
 * Exposes items that a widget paints itself as accessible children of that widget.
 * setAccessibleItems stores the callbacks in a holder owned by the widget and found through one
 * shared table; the factory sees that holder and builds an interface for the widget, which makes
 * one child per item on demand. Children keep no item data: they look the holder up on each query,
 * so answers follow the current callbacks. Set the items before accessibility first asks for the
 * widget, because Qt caches the interface it gets then.
 */
#include "kit/BramwelUI/AccessibleItems.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace BramwelUI {
namespace {

class ItemsHolder;
// The holder of each widget that has items (main thread only, like the widgets).
QHash<const QWidget *, ItemsHolder *> &holders()
{
    static QHash<const QWidget *, ItemsHolder *> h;
    return h;
}

// Keeps a widget's items; a child object, so it goes with the widget.
class ItemsHolder : public QObject {
public:
    ItemsHolder(QWidget *w, AccessibleItems items) : QObject(w), items(std::move(items)), widget_(w)
    {
        holders().insert(w, this);
    }
    // The pointer serves only as a key here and is not dereferenced. Without the removal, a later
    // widget at the same address would find a dead holder.
    ~ItemsHolder() override { holders().remove(widget_); }
    AccessibleItems items;

private:
    const QWidget *widget_;
};

ItemsHolder *holderOf(const QWidget *w)
{
    return w ? holders().value(w, nullptr) : nullptr;
}

// One painted item.
class ItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemInterface(QWidget *w, int index) : widget_(w), index_(index) {}

    bool isValid() const override
    {
        const ItemsHolder *h = holderOf(widget_);
        // Only the upper bound is tested, since child() refuses negative indexes. The count is
        // asked afresh: when it falls from 4 to 3, the item with index 3 turns invalid.
        return h && h->items.count && index_ < h->items.count();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        QAccessibleInterface *p = parent();
        return p ? p->window() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const ItemsHolder *h = holderOf(widget_);
        if (!h || !isValid()) return QString();
        if (t == QAccessible::Name && h->items.name) return h->items.name(index_);
        if (t == QAccessible::Description && h->items.hint) return h->items.hint(index_);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const ItemsHolder *h = holderOf(widget_);
        if (!h || !isValid() || !h->items.rect) return QRect();
        const QRect r = h->items.rect(index_);
        // Accessibility works in screen coordinates. An item at (10, 4) of size 60x20 in a widget
        // whose origin is at (100, 200) gives (110, 204) with the size unchanged.
        return QRect(widget_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        const ItemsHolder *h = holderOf(widget_);
        return h ? h->items.role : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const ItemsHolder *h = holderOf(widget_);
        if (!h || !isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = h->items.selected && h->items.selected(index_);
        s.invisible = !widget_->isVisible();
        s.disabled = !widget_->isEnabled();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the pointer travels as void*: it must hold the address of the
        // action base, not that of the whole object.
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        ItemsHolder *h = holderOf(widget_);
        if (name == pressAction() && h && isValid() && h->items.press && widget_->isEnabled())
            h->items.press(index_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Becomes null when the widget is destroyed, so holderOf finds nothing and an item that
    // outlives it reports itself invalid.
    QPointer<QWidget> widget_;
    int index_;
};

// The widget, whose accessible children are its items.
class ItemsInterface : public QAccessibleWidget {
public:
    explicit ItemsInterface(QWidget *w) : QAccessibleWidget(w, QAccessible::PageTabList) {}
    ~ItemsInterface() override
    {
        // The children were registered with Qt under their ids, so they have to be released
        // through those ids.
        for (QAccessible::Id id : std::as_const(children_)) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override
    {
        const ItemsHolder *h = holderOf(widget());
        return h && h->items.count ? h->items.count() : 0;
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount()) return nullptr;
        auto it = children_.constFind(index);
        // A repeated request returns the same object, so an item keeps its identity and id for as
        // long as this interface lives.
        if (it != children_.constEnd()) return QAccessible::accessibleInterface(*it);
        auto *item = new ItemInterface(widget(), index);
        children_.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Finds only children that child() has already made; anything else gives -1.
        for (auto it = children_.constBegin(); it != children_.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Takes screen coordinates, like rect(). Where items overlap, the lowest index wins.
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> children_;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (w && holderOf(w)) return new ItemsInterface(w);
    // Null tells Qt to go on to its other factories, so widgets without items keep their usual
    // interface.
    return nullptr;
}

} // namespace

void setAccessibleItems(QWidget *widget, AccessibleItems items)
{
    if (!widget) return;
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
    if (ItemsHolder *old = holderOf(widget)) {
        // Swapping the contents keeps the holder, so interfaces already handed out use the new
        // callbacks from their next query.
        old->items = std::move(items);
        return;
    }
    new ItemsHolder(widget, std::move(items));
}

} // namespace BramwelUI
