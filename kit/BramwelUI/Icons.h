#pragma once
// Icons of the whole app: one name map from the symbol names the views use
// (e.g. "doc.text", "trash", "chevron.left") to the committed SVG set, and the
// kit's lookup Image::flex(name) for its own template images.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace BramwelUI {

namespace Icons {
// Resource path of the SVG for a symbol name, or empty when the map has none.
QString svgPath(const QString &symbol);
QStringList symbolNames();
QStringList flexNames();
} // namespace Icons

// An icon drawn as a template: its shape in the colour of where it is shown.
// A name that maps to nothing gives an image that draws nothing.
class Image {
public:
    // A symbol of the shared map.
    static Image system(const QString &name);
    // The kit's lookup: a name with a full stop, or "circle", "square", "app",
    // "rectangle.portrait", is a symbol; any other name is the image
    // "flex-<name>", from the kit's resources first, else from the app's
    // (":/flex-<name>.svg").
    static Image flex(const QString &name);
    // The icon of a control's label: a symbol of the shared map when it has
    // one, else the kit's lookup (so "trash" and "close-circle" both draw).
    static Image named(const QString &name);

    bool isNull() const { return path_.isEmpty(); }
    bool isSystemSymbol() const { return systemSymbol_; }
    bool isFromKit() const { return fromKit_; }
    QString name() const { return name_; }
    QString resourcePath() const { return path_; }

    void paint(QPainter &p, const QRectF &rect, const QColor &color) const;
    QImage render(const QSize &size, const QColor &color, qreal dpr = 1.0) const;
    QIcon icon(const QColor &color, int side = 32) const;

private:
    QImage renderUncached(const QSize &size, const QColor &color, qreal dpr) const;
    QString name_;
    QString path_;
    bool systemSymbol_ = false;
    bool fromKit_ = false;
};

} // namespace BramwelUI
