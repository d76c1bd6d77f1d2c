#pragma once
// A rectangular area that receives a share of the laid-out text: one column of one page, a
// text box, a header being edited. Coordinates are points, origin top-left, y downwards.
//
// A container is owned by the layout manager it was added to (shared_ptr so views can keep a
// handle). Changing its size, padding or exclusions invalidates the layout from the first
// character it holds.
//
//   auto c = std::make_shared<TextContainer>(QSizeF(451, 698));
//   c->setLineFragmentPadding(0);
//   c->setExclusionRects({QRectF(100, 200, 150, 120)});   // text flows around
//   c->setExclusionRects({QRectF(QPointF(0, 0), c->size())});  // blocked: no text enters

#include <QList>
#include <QRectF>
#include <QSizeF>

class LayoutManager;

class TextContainer {
public:
    // Height (or width) meaning "no limit": text boxes growing with their text.
    static constexpr double Unlimited = 1.0e7;

    explicit TextContainer(QSizeF size = QSizeF(Unlimited, Unlimited));
    ~TextContainer();
    TextContainer(const TextContainer &) = delete;
    TextContainer &operator=(const TextContainer &) = delete;

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }
    bool hasUnlimitedHeight() const { return m_size.height() >= Unlimited; }

    // Space kept empty at both ends of every line fragment (default 5, like a text view).
    double lineFragmentPadding() const { return m_padding; }
    void setLineFragmentPadding(double padding);

    // How far a table may reach past the right edge before it is narrowed to the container
    // (the page's margin beside a single column; 0 by default: a column with another beside it).
    double tableOverhang() const { return m_tableOverhang; }
    void setTableOverhang(double points);

    // Areas no text enters, in container coordinates.
    const QList<QRectF> &exclusionRects() const { return m_exclusions; }
    void setExclusionRects(const QList<QRectF> &rects);

    // The layout manager it belongs to (null until added).
    LayoutManager *layoutManager() const { return m_layoutManager; }

    // A number that grows whenever what the container shows may have changed: lines placed,
    // moved or taken out of it, its size, padding or exclusions changed, its joining a layout
    // manager. The same number at two times: the same lines at the same places (the indices
    // of their characters may have moved with edits before them).
    quint64 layoutRevision() const { return m_layoutRevision; }

private:
    friend class LayoutManager;
    void changed();

    QSizeF m_size;
    double m_padding = 5;
    double m_tableOverhang = 0;
    QList<QRectF> m_exclusions;
    LayoutManager *m_layoutManager = nullptr;
    int m_index = -1;  // its place in its layout manager's list
    quint64 m_layoutRevision = 0;
};
