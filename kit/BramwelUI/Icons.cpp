/*
 * Turns icon names into pictures in a chosen colour. Two tables map names to SVG files of the icon
 * set: Image::system reads the symbols, Image::flex the kit's own images and then the Qt
 * resources, and Image::named picks between the two. paint() and icon() both go through render(),
 * which keeps finished pictures in a cache shared by all Image objects and calls renderUncached()
 * for new ones. A name that leads to no file leaves the path empty, and such an image paints
 * nothing.
 */
#include "kit/BramwelUI/Icons.h"

#include "kit/BramwelUI/Resources.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

namespace BramwelUI {
namespace {

// Symbol name as the views name it → SVG file of the committed icon set
// (Icons/<file>.svg). One table for the whole app: add a line here and copy
// the matching SVG into Icons/ when a view needs another symbol.
struct Entry { const char *symbol; const char *file; };
// Several symbols may share one file, as heart and heart.text.square do. A symbol should stand
// here only once: symbolTable() would keep the last of two equal names, while symbolNames() would
// list both.
const Entry kSymbols[] = {
    // document window, bars, sheets
    {"square.and.pencil", "edit_square"},
    {"xmark.circle", "cancel"},
    {"xmark", "close"},
    {"text.bubble", "comment"},
    {"square.grid.2x2", "grid_view"},
    {"sidebar.right", "right_panel_open"},
    {"plus.square", "add_box"},
    {"plus.magnifyingglass", "zoom_in"},
    {"minus.magnifyingglass", "zoom_out"},
    {"exclamationmark.triangle", "warning"},
    {"doc", "draft"},
    {"doc.text", "description"},
    {"doc.richtext", "article"},
    {"doc.text.magnifyingglass", "find_in_page"},
    {"chevron.left", "chevron_left"},
    {"chevron.right", "chevron_right"},
    {"chevron.down", "keyboard_arrow_down"},
    {"chevron.up", "keyboard_arrow_up"},
    {"checkmark", "check"},
    {"checkmark.square", "check_box"},
    {"checkmark.seal", "verified"},
    {"checkmark.rectangle.stack", "library_add_check"},
    {"arrow.up.and.down.text.horizontal", "format_line_spacing"},
    {"decrease.indent", "format_indent_decrease"},
    {"increase.indent", "format_indent_increase"},
    {"list.bullet", "format_list_bulleted"},
    {"list.number", "format_list_numbered"},
    {"list.clipboard", "assignment"},
    {"text.aligncenter", "format_align_center"},
    {"text.alignleft", "format_align_left"},
    {"text.alignright", "format_align_right"},
    {"text.justify", "format_align_justify"},
    {"bold", "format_bold"},
    {"italic", "format_italic"},
    {"underline", "format_underlined"},
    {"strikethrough", "strikethrough_s"},
    {"textformat", "text_format"},
    {"textformat.size", "format_size"},
    {"textformat.superscript", "superscript"},
    {"textformat.subscript", "subscript"},
    {"character.textbox", "match_case"},
    {"highlighter", "ink_highlighter"},
    {"paintbrush", "brush"},
    {"paintpalette", "palette"},
    {"photo", "image"},
    {"photo.on.rectangle", "photo_library"},
    {"table", "table"},
    {"tablecells", "table"},
    {"link", "link"},
    {"paperclip", "attach_file"},
    {"trash", "delete"},
    {"folder", "folder"},
    {"square.and.arrow.up", "ios_share"},
    {"square.and.arrow.down", "download"},
    {"square.on.circle", "category"},
    {"printer", "print"},
    {"gearshape", "settings"},
    {"magnifyingglass", "search"},
    {"plus", "add"},
    {"minus", "remove"},
    {"ellipsis", "more_horiz"},
    {"scissors", "content_cut"},
    {"doc.on.doc", "content_copy"},
    {"arrow.uturn.backward", "undo"},
    {"arrow.uturn.forward", "redo"},
    {"arrow.clockwise", "refresh"},
    {"quote.opening", "format_quote"},
    {"text.quote", "format_quote"},
    {"signature", "signature"},
    {"bookmark", "bookmark"},
    {"pin", "keep"},
    {"sparkles", "stars"},
    {"wand.and.stars", "wand_stars"},
    {"info.circle", "info"},
    {"questionmark.circle", "help"},
    {"eye", "visibility"},
    {"clock", "schedule"},
    {"calendar", "calendar_today"},
    {"calendar.badge.clock", "calendar_clock"},
    {"rectangle.split.2x1", "view_column"},
    {"rectangle.and.pencil.and.ellipsis", "edit_note"},
    {"note.text", "sticky_note_2"},
    {"line.diagonal", "horizontal_rule"},
    {"sun.max", "light_mode"},
    {"moon", "dark_mode"},
    {"lock", "lock"},
    // templates and home window
    {"door.left.hand.open", "door_open"},
    {"envelope", "mail"},
    {"envelope.badge", "mark_email_unread"},
    {"envelope.badge.shield.half.filled", "mail_lock"},
    {"envelope.open", "drafts"},
    {"eurosign.circle", "euro"},
    {"exclamationmark.bubble", "feedback"},
    {"fork.knife", "restaurant"},
    {"heart", "favorite"},
    {"heart.text.square", "favorite"},
    {"party.popper", "celebration"},
    {"pencil", "edit"},
    {"pencil.circle", "edit"},
    {"pencil.circle.fill", "edit"},
    {"person", "person"},
    {"person.crop.rectangle", "badge"},
    {"person.text.rectangle", "contact_page"},
    {"suit.club", "playing_cards"},
    {"suit.spade", "playing_cards"},
    {"star", "star"},
    {"house", "home"},
    {"book", "menu_book"},
    {"briefcase", "work"},
    {"newspaper", "newspaper"},
    {"checklist", "checklist"},
    {"birthday.cake", "cake"},
    {"gift", "redeem"},
    {"megaphone", "campaign"},
    // plain shapes
    {"circle", "circle"},
    {"square", "square"},
    {"app", "crop_square"},
    {"rectangle", "crop_landscape"},
    {"rectangle.portrait", "crop_portrait"},
};

// The kit's own images ("flex-" + name), drawn as templates.
const Entry kFlex[] = {
    {"close-circle", "cancel"},
    {"fork-knife", "restaurant"},
    {"mail-send-envelope", "forward_to_inbox"},
    {"pencil-square", "edit_square"},
    {"group-meeting-approval", "groups"},
    {"bag-suitcase-4", "work"},
    {"dice-5", "casino"},
    {"hyperlink", "link"},
};

// Filled at the first call and never changed afterwards. C++ makes that first fill of a local
// static thread-safe, so lookups need no lock.
const QHash<QString, QString> &symbolTable()
{
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> h;
        for (const Entry &e : kSymbols) h.insert(QString::fromLatin1(e.symbol), QString::fromLatin1(e.file));
        return h;
    }();
    return t;
}

// The keys carry the "flex-" prefix that the entries leave out: "hyperlink" is stored as
// "flex-hyperlink" and gives the file "link". Image::flex adds the same prefix before it looks a
// name up.
const QHash<QString, QString> &flexTable()
{
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> h;
        for (const Entry &e : kFlex)
            h.insert(QStringLiteral("flex-") + QString::fromLatin1(e.symbol), QString::fromLatin1(e.file));
        return h;
    }();
    return t;
}

// Only composes the path; the callers test whether the file exists.
QString iconFile(const QString &file)
{
    return resourceBundlePath() + QStringLiteral("/Icons/") + file + QStringLiteral(".svg");
}

} // namespace

namespace Icons {

// An unknown symbol and a listed one whose SVG is absent both give an empty string. "xmark" maps
// to "close" and so to Icons/close.svg in the resource bundle.
QString svgPath(const QString &symbol)
{
    const QString file = symbolTable().value(symbol);
    if (file.isEmpty()) return QString();
    const QString path = iconFile(file);
    return QFile::exists(path) ? path : QString();
}

// Read from the array rather than the hash, so the names come in the order of the table.
QStringList symbolNames()
{
    QStringList names;
    for (const Entry &e : kSymbols) names << QString::fromLatin1(e.symbol);
    return names;
}

// Gives the names without their prefix, the form that Image::flex takes.
QStringList flexNames()
{
    QStringList names;
    for (const Entry &e : kFlex) names << QString::fromLatin1(e.symbol);
    return names;
}

} // namespace Icons

// An unknown name still gives an Image that carries the name, but its path is empty.
Image Image::system(const QString &name)
{
    Image i;
    i.name_ = name;
    i.systemSymbol_ = true;
    i.path_ = Icons::svgPath(name);
    return i;
}

Image Image::flex(const QString &name)
{
    // Shapes such as "circle" have no dot to mark them as symbols, so they are listed here;
    // otherwise they would be looked up as "flex-circle".
    static const QStringList plain = {QStringLiteral("circle"), QStringLiteral("square"),
                                      QStringLiteral("app"), QStringLiteral("rectangle.portrait")};
    if (name.contains(QLatin1Char('.')) || plain.contains(name)) return system(name);
    Image i;
    i.name_ = name;
    const QString flexName = QStringLiteral("flex-") + name;
    // The kit's own images first, then the app's (":/flex-<name>.svg").
    const QString kitFile = flexTable().value(flexName);
    // Being in the table is not enough: if the SVG is absent from the bundle, the search goes on
    // to the resources. If that fails too, the path stays empty.
    if (!kitFile.isEmpty() && QFile::exists(iconFile(kitFile))) {
        i.path_ = iconFile(kitFile);
        i.fromKit_ = true;
    } else if (QFile::exists(QStringLiteral(":/") + flexName + QStringLiteral(".svg"))) {
        i.path_ = QStringLiteral(":/") + flexName + QStringLiteral(".svg");
    }
    return i;
}

Image Image::named(const QString &name)
{
    // Symbols win over the kit's images. The test is on the table and not on the file, so a listed
    // symbol whose SVG is absent comes back empty instead of being tried as a flex image.
    if (symbolTable().contains(name)) return system(name);
    return flex(name);
}

void Image::paint(QPainter &p, const QRectF &rect, const QColor &color) const
{
    if (path_.isEmpty() || rect.isEmpty()) return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The size is rounded to whole units and kept at 1 or more, since a rectangle 0.4 wide would
    // round to 0 and give a null image. drawImage then fits the result to the exact rectangle: one
    // of 16.4 by 16.4 is rendered at 16 by 16 and stretched slightly.
    const QImage img = render(rect.size().toSize().expandedTo(QSize(1, 1)), color, dpr);
    p.drawImage(rect, img);
}

QImage Image::render(const QSize &size, const QColor &color, qreal dpr) const
{
    // Rendered icons are kept: views repaint often (hover, press) and parsing
    // the SVG each time would cost more than the drawing.
    static QMutex lock;
    static QHash<QString, QImage> cache;
    // The key must name everything that changes the pixels, or one icon would be returned for
    // another. Size 16 by 16 in opaque #336699 at a ratio of 2 ends in "|16x16|ff336699|2".
    const QString key = path_ + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height()) + QLatin1Char('|') + QString::number(color.rgba(), 16)
        + QLatin1Char('|') + QString::number(dpr);
    {
        QMutexLocker l(&lock);
        auto it = cache.constFind(key);
        if (it != cache.constEnd()) return *it;
    }
    // Drawn with the lock released, so a slow SVG does not hold up other threads. Two threads may
    // then draw the same icon at once; the later insert just replaces an equal picture.
    const QImage img = renderUncached(size, color, dpr);
    QMutexLocker l(&lock);
    // The cache is emptied as a whole once it has passed 1024 entries, which bounds its memory
    // without tracking use. Images already handed out survive, because QImage shares its data by
    // reference count.
    if (cache.size() > 1024) cache.clear();
    cache.insert(key, img);
    return img;
}

QImage Image::renderUncached(const QSize &size, const QColor &color, qreal dpr) const
{
    // The image has size times dpr pixels, so 24 at a ratio of 1.5 gives 36. Once the ratio is
    // set, the painter works in logical units, which is why the code below uses size and not
    // pixels.
    QImage img(size * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, and the tinting below relies on alpha being 0 wherever
    // the icon draws nothing.
    img.fill(Qt::transparent);
    if (path_.isEmpty()) return img;
    QSvgRenderer svg(path_);
    // An SVG that cannot be read gives a transparent image of the requested size, which render()
    // caches like any other.
    if (!svg.isValid()) return img;
    QPainter q(&img);
    q.setRenderHint(QPainter::Antialiasing);
    // Keep the icon's aspect ratio, centred in the size.
    QSizeF s = svg.defaultSize();
    // An SVG without a size of its own fills the whole area. Otherwise it is scaled to fit: 48 by
    // 24 in a 24 by 24 area becomes 24 by 12, with 6 free above and below.
    if (s.isEmpty()) s = QSizeF(size);
    s.scale(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target((size.width() - s.width()) / 2, (size.height() - s.height()) / 2, s.width(), s.height());
    svg.render(&q, target);
    // A template image: its shape, in the colour of where it is shown.
    q.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn keeps the alpha already drawn and replaces the colour, so the SVG's own colours do
    // not matter: a pixel half covered at an edge gets the given colour at half strength.
    q.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), color);
    return img;
}

// Rendered at a fixed ratio of 2, so a side of 16 gives a pixmap of 32 by 32 pixels whatever
// screen it is shown on.
QIcon Image::icon(const QColor &color, int side) const
{
    return QIcon(QPixmap::fromImage(render(QSize(side, side), color, 2.0)));
}

} // namespace BramwelUI
