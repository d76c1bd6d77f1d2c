#pragma once
// A floating object (image, text box or shape) anchored to a character of the body text.

#include "Word/modele/Conservation.h"
#include "Word/modele/EdgeInsets.h"
#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <array>
#include <memory>
#include <optional>
#include <variant>

// A floating object's image: the file's bytes as stored and the crop insets, each a
// fraction of the image (top and bottom of its height, left and right of its width; all 0 =
// uncropped); its rotation in degrees clockwise about the frame's centre (0 ≤ rotation <
// 360), the frame keeping the unturned size. Declared outside ObjetFlottant so that its
// member initializer is known where the class's variant needs it default-constructible.
struct ImageFlottante {
    QByteArray donnees;
    EdgeInsets recadrage;
    double rotation = 0;
    bool operator==(const ImageFlottante &) const = default;
};

class ObjetFlottant {
public:
    // How text relates to the object. Raw values are the case names.
    enum class Habillage {
        autour,    // "autour": text flows around the frame
        devant,    // "devant": in front of the text, no wrapping
        derriere,  // "derriere": behind the text, no wrapping
    };

    // Preset shapes. Raw values are the case names.
    enum class Forme {
        rectangle,         // "rectangle"
        rectangleArrondi,  // "rectangleArrondi"
        ellipse,           // "ellipse"
        ligne,             // "ligne"
        fleche,            // "fleche"
    };

    // An image (ImageFlottante, above).
    using ContenuImage = ImageFlottante;
    // A text box: its text, fill and border colours (absent = none).
    struct ContenuTexte {
        AttributedString texte;
        std::optional<QColor> fond;
        std::optional<QColor> bordure;
        bool operator==(const ContenuTexte &) const = default;
    };
    // A preset shape: its kind, fill and stroke colours (absent = none), stroke width in points.
    struct ContenuForme {
        Forme forme = Forme::rectangle;
        std::optional<QColor> remplissage;
        std::optional<QColor> trait;
        double epaisseur = 0;
        bool operator==(const ContenuForme &) const = default;
    };
    // What the object shows: image, texte or forme.
    using Contenu = std::variant<ContenuImage, ContenuTexte, ContenuForme>;

    ObjetFlottant(QUuid id_, int ancre_, QRectF cadre_, Habillage habillage_, Contenu contenu_,
                  std::optional<double> depuisParagraphe_ = std::nullopt,
                  std::optional<double> depuisColonne_ = std::nullopt)
        : ancre(ancre_), cadre(cadre_), habillage(habillage_), contenu(std::move(contenu_)),
          depuisParagraphe(depuisParagraphe_), depuisColonne(depuisColonne_), m_id(id_) {}

    // Identity, fixed at creation: keys the object's view on the page and the selection.
    const QUuid &id() const { return m_id; }

    // Index (UTF-16 units) of the anchor character in the body; the object belongs to the
    // page that shows this character.
    int ancre = 0;
    // Frame on its page, points, origin at the page's top-left corner, y downwards.
    QRectF cadre;
    Habillage habillage = Habillage::autour;
    Contenu contenu;
    // When present, the frame's y is this offset below the top of the first line of the
    // anchor's paragraph (recomputed at every layout); absent, cadre's y is used as stored.
    std::optional<double> depuisParagraphe;
    // When present, the frame's x is this offset from the left edge of the column that holds
    // the anchor; absent, cadre's x is used as stored.
    std::optional<double> depuisColonne;
    // With autour: text goes above and below the frame only, never beside it (the whole width
    // of the columns it stands in is kept clear).
    bool hautEtBas = false;
    // The room the file asked between the frame and the text, as written there (EMU: top,
    // bottom, left, right), given back when saved; absent: the writer's own.
    std::optional<std::array<qint64, 4>> ecartsTexte;
    // With depuisParagraphe: where the frame stands in the height of its paragraph, from its top
    // at the paragraph's top (0) to its bottom at the paragraph's bottom (1), centred at 0.5; the
    // offset is added.
    double alignementParagraphe = 0;
    // Where the file placed it (wp:positionH and wp:positionV as they came, on any axis, from any
    // origin) and what was read from that: each axis is written back so while the object stands
    // there as read (not moved, nor detached from its paragraph or column).
    struct PositionLue {
        XmlConservePtr horizontal;
        XmlConservePtr vertical;
        double x = 0;
        double y = 0;
        std::optional<double> depuisParagraphe;
        std::optional<double> depuisColonne;
        bool operator==(const PositionLue &o) const
        {
            return memeValeur(horizontal, o.horizontal) && memeValeur(vertical, o.vertical) && x == o.x && y == o.y
                && depuisParagraphe == o.depuisParagraphe && depuisColonne == o.depuisColonne;
        }
    };
    std::optional<PositionLue> positionLue;
    // The drawing as the file gave it (its w:drawing, or the markup-compatibility block holding
    // it with its other forms, the VML one among them; a text box's text left to `contenu`) and
    // the object as it was read from it: written back as it came while the object stands,
    // measures, wraps and shows what it did when read.
    struct DessinLu {
        XmlConservePtr xml;
        std::shared_ptr<const ObjetFlottant> objet; // as read (without a DessinLu of its own)
        bool operator==(const DessinLu &o) const;
    };
    std::optional<DessinLu> dessinLu;

    bool operator==(const ObjetFlottant &o) const = default;

    // Raw values ("autour", "rectangleArrondi"…), cases from raw values (exact,
    // case-sensitive match; anything else gives no value) and all cases in declaration order.
    static QString brut(Habillage h);
    static QString brut(Forme f);
    static std::optional<Habillage> habillageDeBrut(const QString &brut);
    static std::optional<Forme> formeDeBrut(const QString &brut);
    static const QList<Habillage> &habillages();
    static const QList<Forme> &formes();

private:
    QUuid m_id;
};

inline bool ObjetFlottant::DessinLu::operator==(const DessinLu &o) const
{
    return memeValeur(xml, o.xml) && memeValeur(objet, o.objet);
}

inline size_t qHash(ObjetFlottant::Habillage h, size_t seed = 0) noexcept { return ::qHash(int(h), seed); }
inline size_t qHash(ObjetFlottant::Forme f, size_t seed = 0) noexcept { return ::qHash(int(f), seed); }
