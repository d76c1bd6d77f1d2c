#pragma once
// One named paragraph style of a document. Apart from id, nom and parent every field is
// optional; an absent field means "inherit" (from the parent, or from the built-in style),
// except suivant, which is the style's own (absent: a new paragraph keeps the style).

#include "platform/text/ParagraphStyle.h"

#include <QColor>
#include <QString>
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

    // Made from id, nom and parent; every other field absent, to be completed field by field.
    StyleDocument(QString id_, QString nom_, std::optional<QString> parent_ = std::nullopt)
        : id(std::move(id_)), nom(std::move(nom_)), parent(std::move(parent_)) {}

    // All fields equal (absent equals only absent; colours by QColor equality; the numbering's
    // list by identity).
    bool operator==(const StyleDocument &o) const = default;
};
