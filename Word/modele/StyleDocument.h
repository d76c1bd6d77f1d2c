#pragma once
// One named paragraph style of a document. Apart from id, nom and parent every field is
// optional; an absent field means "inherit" (from the parent, or from the built-in style),
// except suivant, which is the style's own (absent: a new paragraph keeps the style).

#include "Word/modele/Conservation.h"
#include "platform/text/Attributes.h"
#include "platform/text/ParagraphStyle.h"

#include <QColor>
#include <QString>
#include <memory>
#include <optional>

struct StyleDocument {
    QString id;                          // styleId ("Normal", "Heading1"…), value of "vl.styleParagraphe"
    QString nom;                         // display name
    std::optional<QString> parent;       // id of the style it is based on
    std::optional<QString> police;       // font family
    std::optional<double> taille;        // font size, points
    std::optional<bool> gras;
    std::optional<bool> italique;
    std::optional<QColor> couleur;       // text colour
    std::optional<TextAlignment> alignement;
    std::optional<double> avant;         // space before, points
    std::optional<double> apres;         // space after, points
    std::optional<double> interligne;    // line-height multiple (1 = single)
    std::optional<double> retraitGauche; // left indent, points
    std::optional<double> retraitDroit;  // right indent, points
    std::optional<double> premiereLigne; // first-line indent, points
    std::optional<QString> suivant;      // id of the style a new paragraph after this one takes
    // The list the style numbers its paragraphs in (a heading style carrying the outline
    // numbering): the outermost list of that list of levels, and the level (0 to 8). A null list
    // switches off the numbering of the style it is based on. Absent: the parent's, if any.
    struct Numerotation {
        TextListPtr liste;
        int niveau = 0;
        bool operator==(const Numerotation &) const = default;
    };
    std::optional<Numerotation> numerotation;

    // A received file's style: its w:style element as it came, and what a paragraph of the
    // style and its text get from it (the document defaults and the styles it is based on
    // included, and what the fields above do not hold); with the values of the fields above as
    // read. While they are still those, the style is written back as it came, and a paragraph
    // or a run is written with what differs from what the style gives.
    struct Origine {
        XmlConservePtr xml;
        Attributes texte;
        ParagraphStyle paragraphe;
        std::shared_ptr<const StyleDocument> lu;  // without an origine of its own
        // The XML says it is the default style of its type (a paragraph naming no style is in it).
        bool parDefaut = false;
        bool operator==(const Origine &o) const
        {
            return memeValeur(xml, o.xml) && texte == o.texte && paragraphe == o.paragraphe
                && memeValeur(lu, o.lu) && parDefaut == o.parDefaut;
        }
    };
    // Shared, and compared by the value it points to.
    struct OriginePtr : std::shared_ptr<const Origine> {
        using std::shared_ptr<const Origine>::shared_ptr;
        OriginePtr(std::shared_ptr<const Origine> p) : std::shared_ptr<const Origine>(std::move(p)) {}
        bool operator==(const OriginePtr &o) const { return memeValeur<Origine>(*this, o); }
    };
    OriginePtr origine;

    // Made from id, nom and parent; every other field absent, to be completed field by field.
    StyleDocument(QString id_, QString nom_, std::optional<QString> parent_ = std::nullopt)
        : id(std::move(id_)), nom(std::move(nom_)), parent(std::move(parent_)) {}

    // All fields equal (absent equals only absent; colours by QColor equality; the numbering's
    // list by identity; the origins by value).
    bool operator==(const StyleDocument &o) const = default;

    // The fields above the origin all equal.
    bool memesValeurs(const StyleDocument &o) const
    {
        return id == o.id && nom == o.nom && parent == o.parent && police == o.police && taille == o.taille
            && gras == o.gras && italique == o.italique && couleur == o.couleur && alignement == o.alignement
            && avant == o.avant && apres == o.apres && interligne == o.interligne && retraitGauche == o.retraitGauche
            && retraitDroit == o.retraitDroit && premiereLigne == o.premiereLigne && suivant == o.suivant
            && numerotation == o.numerotation;
    }
    // The origin, while the values are still those read.
    const Origine *origineIntacte() const { return origine && origine->lu && memesValeurs(*origine->lu) ? origine.get() : nullptr; }
};
