#pragma once
// What a received package held that the model does not: pieces of its XML kept as they came, to
// be written back unchanged while the user leaves them alone. Each piece rides on what it belongs
// to, never in a side list that could fall out of step with the text:
//   - on characters of the text, as an attribute: a drawing the views do not show (on the U+FFFC
//     standing for it, AttributsVL::objetConserve(), or with the picture it shows), a field's code (over its result,
//     AttributsVL::champConserve()), bookmarks (AttributsVL::signets()), an equation, a ruby or a
//     symbol (over the text that shows it, AttributsVL::passageConserve()), content controls
//     (AttributsVL::controle()), the properties of paragraphs and runs the model does not hold
//     (AttributsVL::proprietesParagraphe(), proprietesSegment());
//   - on a table cell (TextTableBlock::keptProperties()): its own properties the model does not
//     hold and the content controls around it;
//   - on the section end that closes a section (FinSection::conservee()), or on the document for
//     its last section (ConservationDocument::sectionFinale): a section's own properties and its
//     headers and footers;
//   - on the document (DocumentTexte::conserve): the endnotes, which the text calls by
//     AttributsVL::appelNoteFin(), a few settings and the document's properties.
// Deleting the text deletes what rides on it; what nothing refers to any more is not written.
// Everything here is immutable once made and may be shared between threads, and compares by
// value (a package read twice gives equal documents).

#include "Word/modele/FormatPage.h"
#include "platform/text/AttributeObject.h"
#include "platform/text/AttributedString.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttachment.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Equal when both are null or both hold equal values.
template <typename T>
bool memeValeur(const std::shared_ptr<const T> &a, const std::shared_ptr<const T> &b)
{
    return a == b || (a && b && *a == *b);
}

struct PartieConservee;
using PartieConserveePtr = std::shared_ptr<const PartieConservee>;

// A part of the package that kept XML refers to and that the model does not read (a chart, the
// workbook embedded in it, an embedded object…): its bytes as they came, its content type and its
// own relationships, each to an external target or to another such part. Written back with them
// under a name of its own; its relationships keep their ids, which its bytes use.
struct PartieConservee {
    struct Relation {
        QString id;
        QString type;
        bool externe = false;
        QString cible;            // external target
        PartieConserveePtr partie; // the part of the package it names
        bool operator==(const Relation &o) const
        {
            return id == o.id && type == o.type && externe == o.externe && cible == o.cible
                && memeValeur(partie, o.partie);
        }
    };
    QString chemin;        // where it stood in the package it came from ("word/charts/chart1.xml")
    QString typeContenu;   // its content type
    QByteArray octets;
    std::vector<Relation> relations;
    bool operator==(const PartieConservee &) const = default;
};

// A piece of XML as it came: an element with its content, its namespaces declared on itself
// where the writer's parts do not declare them alike. What it refers to through a relationship
// (a picture, an external link, another part of the package) is kept beside it, and a new
// relationship is made for it when it is written.
class XmlConserve final : public AttributeObject {
public:
    struct Ressource {
        QString type;         // the relationship's type, as it came
        bool externe = false;
        QString cible;        // external target (a link)
        QByteArray octets;    // the bytes of a picture of the package
        QString extension;    // its name's extension, lower case ("png", "emf"…)
        PartieConserveePtr partie; // any other part of the package (neither a picture nor external)
        bool operator==(const Ressource &o) const
        {
            return type == o.type && externe == o.externe && cible == o.cible && octets == o.octets
                && extension == o.extension && memeValeur(partie, o.partie);
        }
    };

    // `xml` holds, for the n-th resource, the text Marque + n + Marque where the id of its
    // relationship goes, Marque + '#' + Marque where a drawing's identifier goes (the
    // identifiers of a document's drawings are told apart: each is numbered when written), and
    // Marque + '*' + Marque where content the model holds goes (a text box's text).
    XmlConserve(QString xml, std::vector<Ressource> ressources = {});
    static std::shared_ptr<const XmlConserve> creer(QString xml, std::vector<Ressource> ressources = {})
    {
        return std::make_shared<const XmlConserve>(std::move(xml), std::move(ressources));
    }

    static constexpr char16_t Marque = u'\uFFFF'; // never in XML text

    const QString &xmlBrut() const { return m_xml; }
    const std::vector<Ressource> &ressources() const { return m_ressources; }
    // The XML with each relationship id given by `relation` (called once per resource), each
    // drawing identifier by `identifiant` and each place of content by `contenu` (nothing there
    // when it is not given).
    QString xml(const std::function<QString(const Ressource &)> &relation,
                const std::function<QString()> &identifiant,
                const std::function<QString()> &contenu = {}) const;
    // Whether it needs either (else xmlBrut() is the XML).
    bool aDesMarques() const { return m_xml.contains(QChar(Marque)); }

    bool operator==(const XmlConserve &o) const { return m_xml == o.m_xml && m_ressources == o.m_ressources; }
    bool isEqual(const AttributeObject &other) const override;
    size_t hash() const override { return qHash(m_xml); }
    QString description() const override;

private:
    QString m_xml;
    std::vector<Ressource> m_ressources;
};
using XmlConservePtr = std::shared_ptr<const XmlConserve>;

// A field the views show by its last result (a date, a file name, a cross-reference, a table of
// contents…), over the characters of that result; written back as a field around them. A field
// inside another's result knows the outer one. Each field of a package has its own number, so
// that two fields side by side stay two.
class ChampConserve final : public AttributeObject {
public:
    struct Donnees {
        QString instruction;  // the field's code as text (" DATE ..."), for reading
        bool simple = false;  // came as w:fldSimple
        // A complex field: its w:fldChar "begin" element and the runs of its code (the
        // instruction, with any field nested in it), as they came. A simple field: its
        // w:fldSimple element without content (<w:fldSimple w:instr="…"/>).
        XmlConservePtr debut;
        std::vector<XmlConservePtr> code;
        bool separe = true;   // had a result part ("separate")
        std::shared_ptr<const ChampConserve> parent;
        int numero = 0;       // order among the fields of its package
        bool operator==(const Donnees &o) const
        {
            return instruction == o.instruction && simple == o.simple && memeValeur(debut, o.debut)
                && std::equal(code.begin(), code.end(), o.code.begin(), o.code.end(),
                              [](const XmlConservePtr &a, const XmlConservePtr &b) { return memeValeur(a, b); })
                && separe == o.separe && memeValeur(parent, o.parent)
                && numero == o.numero;
        }
    };
    explicit ChampConserve(Donnees d) : m_d(std::move(d)) {}
    static std::shared_ptr<const ChampConserve> creer(Donnees d)
    {
        return std::make_shared<const ChampConserve>(std::move(d));
    }
    // A field made here (not read from a package), written as other programs write it: a
    // w:fldChar "begin", one run holding its code, then its result. Fields of equal code and
    // parent are one field.
    static std::shared_ptr<const ChampConserve> nouveau(const QString &instruction,
                                                        std::shared_ptr<const ChampConserve> parent = nullptr);
    const Donnees &donnees() const { return m_d; }
    const std::shared_ptr<const ChampConserve> &parent() const { return m_d.parent; }
    // Whether it, or a field whose result it lies in, is a table of contents (TOC).
    bool dansTableDesMatieres() const;
    // Whether the nearest table of contents it is or lies in lists headings by their levels
    // only (no captions, entry fields, bookmark, styles or chapter numbers of its own): the
    // table-of-contents command rebuilds such a table whole, its page references with it, so
    // its result is not left as it came.
    bool dansTableDesTitres() const;

    bool operator==(const ChampConserve &o) const { return m_d == o.m_d; }
    bool isEqual(const AttributeObject &other) const override;
    size_t hash() const override { return qHashMulti(m_d.numero, m_d.instruction); }
    QString description() const override;

private:
    Donnees m_d;
};
using ChampConservePtr = std::shared_ptr<const ChampConserve>;

// A passage of a paragraph as it came, over the characters that show it: an equation (m:oMath or
// m:oMathPara, shown by its text), a run holding a ruby (shown by its base text), a symbol of a
// symbol font (w:sym, shown by the character it stands for). Written back as it came while those
// characters are the text it was shown as; once the user changed them, they are text. Each
// passage of a package has its own number, so that two equal ones side by side stay two.
class PassageConserve final : public AttributeObject {
public:
    // Where it stands: among the paragraph's runs (an equation, a run), or inside a run (a
    // symbol), written then in a run of the characters' formatting.
    enum class Place { Paragraphe, Segment };
    PassageConserve(XmlConservePtr xml, QString texte, int numero, Place place = Place::Paragraphe)
        : m_xml(std::move(xml)), m_texte(std::move(texte)), m_numero(numero), m_place(place) {}
    static std::shared_ptr<const PassageConserve> creer(XmlConservePtr xml, QString texte, int numero,
                                                        Place place = Place::Paragraphe)
    {
        return std::make_shared<const PassageConserve>(std::move(xml), std::move(texte), numero, place);
    }
    const XmlConservePtr &xml() const { return m_xml; }
    // The characters it was shown as (a U+FFFC when it had no text).
    const QString &texte() const { return m_texte; }
    int numero() const { return m_numero; }
    Place place() const { return m_place; }

    bool operator==(const PassageConserve &o) const
    {
        return m_numero == o.m_numero && m_texte == o.m_texte && m_place == o.m_place && memeValeur(m_xml, o.m_xml);
    }
    bool isEqual(const AttributeObject &other) const override;
    size_t hash() const override { return qHashMulti(m_numero, m_texte); }
    QString description() const override;

private:
    XmlConservePtr m_xml;
    QString m_texte;
    int m_numero = 0;
    Place m_place = Place::Paragraphe;
};
using PassageConservePtr = std::shared_ptr<const PassageConserve>;

// A picture in the line as its drawing came (its frame, border and effects, the other forms and
// parts its picture came with), on the U+FFFC that shows it (under AttributsVL::objetConserve()):
// written back as it came while that character shows the very attachment read from it, or the
// copy of it the pages brought down to a column (the user neither resized, turned, cropped nor
// replaced the picture).
class ImageConservee final : public AttributeObject {
public:
    ImageConservee(XmlConservePtr xml, TextAttachmentPtr piece) : m_xml(std::move(xml)), m_piece(std::move(piece)) {}
    static std::shared_ptr<const ImageConservee> creer(XmlConservePtr xml, TextAttachmentPtr piece)
    {
        return std::make_shared<const ImageConservee>(std::move(xml), std::move(piece));
    }
    const XmlConservePtr &xml() const { return m_xml; }
    const TextAttachmentPtr &piece() const { return m_piece; }

    // (The attachment by identity, as the text compares attachments.)
    bool operator==(const ImageConservee &o) const { return m_piece == o.m_piece && memeValeur(m_xml, o.m_xml); }
    bool isEqual(const AttributeObject &other) const override;
    size_t hash() const override { return qHash(quintptr(m_piece.get())); }
    QString description() const override;

private:
    XmlConservePtr m_xml;
    TextAttachmentPtr m_piece;
};
using ImageConserveePtr = std::shared_ptr<const ImageConservee>;

// One bookmark (the target of a cross-reference or of an internal link). A document's bookmarks
// have distinct names. An empty one (a place, not a passage: where a heading starts, the last
// place edited) rides on the character that follows it and is written just before it.
struct Signet {
    QString nom;
    bool point = false;
    bool operator==(const Signet &) const = default;
};
using SignetPtr = std::shared_ptr<const Signet>;

// The bookmarks a character lies in, in the order they were opened. Equal when they hold equal
// bookmarks in the same order.
class Signets final : public AttributeObject {
public:
    explicit Signets(std::vector<SignetPtr> liste) : m_liste(std::move(liste)) {}
    const std::vector<SignetPtr> &liste() const { return m_liste; }
    bool contient(const SignetPtr &s) const;
    // The bookmark of that name, or null.
    SignetPtr nomme(const QString &nom) const;
    bool operator==(const Signets &o) const { return isEqual(o); }
    bool isEqual(const AttributeObject &other) const override;
    size_t hash() const override;
    QString description() const override;

private:
    std::vector<SignetPtr> m_liste;
};

// A link to a place in the document (the platform's link attribute): "#" and the name of the
// bookmark there, as the web writes a link to a place in a page.
QUrl lienVersSignet(const QString &nom);
// The name of the bookmark a link goes to; none for a link that leaves the document.
std::optional<QString> signetDuLien(const AttributeValue &lien);

// A header or footer part of a section that is not the model's own (an even-page header, the
// headers of a later section): its text, read as any header, and the part it came from (parts
// that several sections share are written once).
struct MargeConservee {
    QString chemin;
    AttributedString texte;
    bool operator==(const MargeConservee &) const = default;
};
using MargeConserveePtr = std::shared_ptr<const MargeConservee>;

// A content control (w:sdt: a drop-down list, a text to fill in, the frame of a table of
// contents…) around text, kept as it came and written back around that text. One around
// paragraphs (or tables) rides on their characters, marks included; one inside a paragraph on its
// characters (AttributsVL::controle(), the innermost, which knows the one around it); one around
// table cells or rows on those cells (ProprietesGardees). Each control of a package has its own
// number, so that two side by side stay two.
class ControleConserve final : public AttributeObject {
public:
    enum class Niveau { Bloc, EnLigne, Case, Ligne };
    struct Donnees {
        Niveau niveau = Niveau::Bloc;
        XmlConservePtr proprietes;        // its w:sdtPr
        // The same without w:showingPlcHdr, when it showed its placeholder: written once its
        // text is no longer the placeholder's (`aide`, its text as read).
        XmlConservePtr proprietesRemplies;
        QString aide;
        XmlConservePtr fin;               // its w:sdtEndPr, or none
        std::shared_ptr<const ControleConserve> parent;
        int numero = 0;                   // order among the controls of its package
        bool operator==(const Donnees &o) const
        {
            return niveau == o.niveau && memeValeur(proprietes, o.proprietes)
                && memeValeur(proprietesRemplies, o.proprietesRemplies) && aide == o.aide && memeValeur(fin, o.fin)
                && memeValeur(parent, o.parent) && numero == o.numero;
        }
    };
    explicit ControleConserve(Donnees d) : m_d(std::move(d)) {}
    static std::shared_ptr<const ControleConserve> creer(Donnees d)
    {
        return std::make_shared<const ControleConserve>(std::move(d));
    }
    const Donnees &donnees() const { return m_d; }
    Niveau niveau() const { return m_d.niveau; }
    // A text's words and signs alone, in capitals: the text of a control read from its XML and
    // its text in the model compare so (breaks, tabs, objects and capitals shown aside).
    static QString texteComparable(QStringView texte);
    const std::shared_ptr<const ControleConserve> &parent() const { return m_d.parent; }

    bool operator==(const ControleConserve &o) const { return m_d == o.m_d; }
    bool isEqual(const AttributeObject &other) const override;
    size_t hash() const override { return qHashMulti(m_d.numero, int(m_d.niveau)); }
    QString description() const override;

private:
    Donnees m_d;
};
using ControleConservePtr = std::shared_ptr<const ControleConserve>;

// A table cell as its file gave it, for what the file says elsewhere than in the cell and the
// writer otherwise makes from the cell itself: the borders the cell showed (width in points and
// colour of its top, left, bottom and right edges: the table's, its style's and its own together),
// its place in the grid (and the columns it spans) and the grid's size, and what the table's style gives its paragraphs
// and their text there (its conditional formatting: a bold first column, a centred header…), by
// paragraph style, for the styles whose paragraphs it changes: what they get there, and what
// they get outside any table. While the cell still shows those borders, its own w:tcBorders and
// the table's w:tblBorders are written back as they came; while it still stands at that place
// of a grid of that size, its paragraphs and their runs are written as they differ from what
// the table's style gives them there. A cell added beside it as a copy of it knows it too (its
// borders and shading then come from the style).
struct CaseLue {
    struct Donne {
        Attributes texte;
        ParagraphStyle paragraphe;
        bool operator==(const Donne &) const = default;
    };
    struct Style {
        Donne dansLaCase;
        Donne horsTableau;
        bool operator==(const Style &) const = default;
    };
    std::array<double, 4> largeursBords{};
    std::array<QRgb, 4> couleursBords{};
    // The shading it showed (0: none), and whether its table's style gave it (the cell had no
    // w:shd of its own). While the cell shows it, the style still gives it, wherever the cell
    // stands: it gets no shading of its own (nor does a row added beside it, which takes the
    // band of its place), or its own as it came.
    QRgb fond = 0;
    bool fondDuStyle = false;
    int ligne = 0, colonne = 0;
    int portee = 1; // the grid columns it spans
    int lignes = 0, colonnes = 0;
    QMap<QString, Style> styles;
    bool operator==(const CaseLue &) const = default;
    // The shading a cell's block shows, as `fond` holds it.
    static QRgb fondDe(const TextBlock &bloc)
    {
        const QColor c = bloc.backgroundColor();
        return c.isValid() && c.alpha() > 0 ? c.rgba() : 0;
    }
};
using CaseLuePtr = std::shared_ptr<const CaseLue>;

// Properties of a paragraph, of text or of a table cell that the model does not hold (a
// paragraph's shading, right-to-left direction or frame, a tracked change of formatting, a
// cell's text direction…): the XML of each kept element by its local name, with the writer's
// prefixes, written back in its place among the elements the writer makes. Where an element
// carries the id of a tracked change, the id is the writer's to give (Marque '#' Marque, as in
// XmlConserve). A cell's also holds the content controls around that cell and around its row,
// and the cell as its file gave it (CaseLue).
class ProprietesGardees final : public AttributeObject {
public:
    explicit ProprietesGardees(QMap<QString, QString> elements, ControleConservePtr controleCase = nullptr,
                               ControleConservePtr controleLigne = nullptr, CaseLuePtr lue = nullptr)
        : m_elements(std::move(elements)), m_case(std::move(controleCase)), m_ligne(std::move(controleLigne)),
          m_lue(std::move(lue))
    {
    }
    const QMap<QString, QString> &elements() const { return m_elements; }
    QString element(const QString &nom) const { return m_elements.value(nom); }
    const ControleConservePtr &controleCase() const { return m_case; }
    const ControleConservePtr &controleLigne() const { return m_ligne; }
    const CaseLuePtr &caseLue() const { return m_lue; }
    bool estVide() const { return m_elements.isEmpty() && !m_case && !m_ligne && !m_lue; }

    bool operator==(const ProprietesGardees &o) const
    {
        return m_elements == o.m_elements && memeValeur(m_case, o.m_case) && memeValeur(m_ligne, o.m_ligne)
            && memeValeur(m_lue, o.m_lue);
    }
    bool isEqual(const AttributeObject &other) const override;
    size_t hash() const override;
    QString description() const override;

private:
    QMap<QString, QString> m_elements;
    ControleConservePtr m_case;
    ControleConservePtr m_ligne;
    CaseLuePtr m_lue;
};
using ProprietesGardeesPtr = std::shared_ptr<const ProprietesGardees>;

// The character style a received run named (its w:rStyle), over the run's characters: written
// back naming it while the document keeps that style (ConservationDocument::styles), the run's
// own formatting written as it differs from what the style gives it. `avant` is what the text had
// from its paragraph before the style, `avec` what it had with it, and `donne` which formatting
// the style sets (Aspect values), whatever the paragraph gave. A link's style gave the text
// nothing (the views show links their own way): it is written only while the text is a link.
class StyleCaractere final : public AttributeObject {
public:
    enum Aspect : unsigned {
        Police = 1u << 0,
        Taille = 1u << 1,
        Gras = 1u << 2,
        Italique = 1u << 3,
        Soulignement = 1u << 4,
        Barre = 1u << 5,
        Couleur = 1u << 6,
        Fond = 1u << 7,
        Position = 1u << 8,
        Majuscules = 1u << 9,
        PetitesCapitales = 1u << 10,
        Espacement = 1u << 11,
        Decalage = 1u << 12,
        Masque = 1u << 13,
        Effets = 1u << 14,
    };
    struct Donnees {
        QString id;
        Attributes avant;
        Attributes avec;
        unsigned donne = 0;
        bool lien = false;
        bool operator==(const Donnees &) const = default;
    };
    explicit StyleCaractere(Donnees d) : m_d(std::move(d)) {}
    static std::shared_ptr<const StyleCaractere> creer(Donnees d)
    {
        return std::make_shared<const StyleCaractere>(std::move(d));
    }
    const Donnees &donnees() const { return m_d; }
    const QString &id() const { return m_d.id; }

    bool operator==(const StyleCaractere &o) const { return m_d == o.m_d; }
    bool isEqual(const AttributeObject &other) const override;
    size_t hash() const override { return qHash(m_d.id); }
    QString description() const override;

private:
    Donnees m_d;
};
using StyleCaracterePtr = std::shared_ptr<const StyleCaractere>;

// The levels of a received list as its numbering defined them, on the paragraphs of that list:
// each level's w:lvl as it came, what the text's lists make of it, its start and label text as
// written, its indents (points, the first line's relative to the left one, as read) and its own
// tab stops. A level the saved list still numbers and indents so is written back as it came, and
// the paragraphs' tab stops that are their level's are the level's, not theirs.
class NumerotationConservee final : public AttributeObject {
public:
    struct Niveau {
        XmlConservePtr xml;
        TextList::Level defini;
        int debut = 1;
        QString texte;
        double gauche = 0;
        double premiere = 0;
        QList<TextTab> tabs;
        bool operator==(const Niveau &o) const
        {
            return memeValeur(xml, o.xml) && defini == o.defini && debut == o.debut && texte == o.texte
                && gauche == o.gauche && premiere == o.premiere && tabs == o.tabs;
        }
    };
    static constexpr int Niveaux = 9;
    explicit NumerotationConservee(std::array<std::optional<Niveau>, Niveaux> niveaux) : m_niveaux(std::move(niveaux)) {}
    const std::optional<Niveau> &niveau(int i) const
    {
        static const std::optional<Niveau> aucun;
        return i >= 0 && i < Niveaux ? m_niveaux[size_t(i)] : aucun;
    }

    bool operator==(const NumerotationConservee &o) const { return m_niveaux == o.m_niveaux; }
    bool isEqual(const AttributeObject &other) const override;
    size_t hash() const override;
    QString description() const override { return QStringLiteral("NumerotationConservee"); }

private:
    std::array<std::optional<Niveau>, Niveaux> m_niveaux;
};
using NumerotationConserveePtr = std::shared_ptr<const NumerotationConservee>;

// A style of a received package that the model holds nothing of (a character style, a list
// style…): its w:style element as it came, written back unchanged, a list style's w:numPr
// under the number the saved package gives its list (`liste`, the outermost list it names,
// compared by identity, and `niveau`; null when it names none).
struct StyleConserve {
    QString id;
    QString type;
    XmlConservePtr xml;
    TextListPtr liste;
    int niveau = 0;
    bool operator==(const StyleConserve &o) const
    {
        return id == o.id && type == o.type && memeValeur(xml, o.xml) && liste == o.liste && niveau == o.niveau;
    }
};

// The properties of one section (its w:sectPr) as they came.
class SectionConservee {
public:
    // Which of the model's header and footer texts a reference stands for.
    enum class Modele { Aucun, Entete, Pied, EntetePremiere, PiedPremiere };
    struct Reference {
        bool entete = true;        // headerReference, else footerReference
        QString type;              // "default", "first", "even"
        Modele modele = Modele::Aucun;
        MargeConserveePtr marge;   // when modele is Aucun
        bool operator==(const Reference &o) const
        {
            return entete == o.entete && type == o.type && modele == o.modele && memeValeur(marge, o.marge);
        }
    };
    struct Enfant {
        QString nom;               // local name ("pgSz", "pgNumType"…)
        XmlConservePtr xml;
        bool operator==(const Enfant &o) const { return nom == o.nom && memeValeur(xml, o.xml); }
    };
    struct Colonnes {
        int colonnes = 1;
        double ecart = 36;
        bool separateur = false;
        bool operator==(const Colonnes &) const = default;
    };

    std::vector<Reference> references;
    std::vector<Enfant> enfants;       // every other child, in order
    bool porteMarges = false;          // the section whose headers and footers the model shows
    FormatPage formatDocument;         // the document's page format as it was read
    Colonnes colonnesLues;             // this section's columns as they were read
    bool continueLu = false;           // its type was "continuous"
    // The properties (w:pPr, its w:sectPr left out) of the empty paragraph that carried the
    // section on its own, which the text does not hold (the section's end opens the paragraph
    // after it): written back as that paragraph, the section's last.
    XmlConservePtr paragrapheSeul;
    // The section's end is alone in a paragraph of the text (before a table, or before another
    // such paragraph), which stands for that empty paragraph.
    bool paragrapheEnSaFin = false;

    const Enfant *enfant(const QString &nom) const;
    bool operator==(const SectionConservee &) const = default;
    // A hash of what the section holds (equal sections, equal hashes): its references (their
    // parts by path), its other children's XML and its flags. Sections of one document differ
    // mostly there, so that their section ends are told apart without being compared.
    size_t hash() const;
};
using SectionConserveePtr = std::shared_ptr<const SectionConservee>;

// The document's properties as its package held them (docProps/): written back as they came,
// with the date of the save as the last modification.
struct ProprietesDocument {
    struct Propriete {
        QString nom;          // local name ("title", "creator", "created", "modified"…)
        XmlConservePtr xml;
        bool operator==(const Propriete &o) const { return nom == o.nom && memeValeur(xml, o.xml); }
    };
    std::vector<Propriete> principales;   // the core properties, in order
    std::vector<Propriete> application;   // what a person sets among the extended ones (company,
                                          // manager, template…), not those that describe the
                                          // text or the program that wrote it
    XmlConservePtr personnalisees;        // the custom properties, whole
    bool operator==(const ProprietesDocument &o) const
    {
        return principales == o.principales && application == o.application
            && memeValeur(personnalisees, o.personnalisees);
    }
    bool estVide() const { return principales.empty() && application.empty() && !personnalisees; }
    const Propriete *principale(const QString &nom) const
    {
        for (const Propriete &p : principales)
            if (p.nom == nom)
                return &p;
        return nullptr;
    }
};

// Held by the document as a whole.
struct ConservationDocument {
    SectionConserveePtr sectionFinale;     // the properties of the body's last section
    QMap<int, AttributedString> notesFin;  // endnote texts by id (AttributsVL::appelNoteFin)
    QString formatNotesFin;                // their number format (w:numFmt), empty for the default
    bool pagesPairesEtImpaires = false;    // even pages have their own headers and footers
    XmlConservePtr variables;              // w:docVars of the settings
    // The other settings of a received package (w:settings' children but those above, the
    // notes' properties and those naming other parts), by local name in their order: written
    // back as they came, in place of the ones Velmora gives the documents it makes.
    std::vector<std::pair<QString, XmlConservePtr>> reglages;
    // The compatibility mode those settings give (0: none), which says what a table's indent
    // measures to.
    int modeCompatibilite = 0;
    XmlConservePtr langue;                 // w:lang of the document defaults (the text's language)
    ProprietesDocument proprietes;         // title, author, keywords, dates, custom properties…
    // The paragraph properties that the paragraphs of no style started from (the document
    // defaults), when the package declared no default paragraph style: what "Normal" meant in it.
    std::optional<ParagraphStyle> paragrapheParDefaut;
    // The document defaults of a received package (its w:docDefaults, none when it had none),
    // written back in place of the ones Velmora gives the documents it makes; and what they give
    // a run and a paragraph of no style, from which the styles and runs written are told apart.
    struct Defauts {
        XmlConservePtr xml;
        Attributes texte;
        ParagraphStyle paragraphe;
        bool operator==(const Defauts &o) const
        {
            return memeValeur(xml, o.xml) && texte == o.texte && paragraphe == o.paragraphe;
        }
    };
    std::optional<Defauts> defauts;
    // Its styles that the model holds nothing of (character and list styles), in their order.
    std::vector<StyleConserve> styles;
    // Parts of the package that Velmora neither reads nor makes, with the relationships that
    // named them: the main document's (its theme, web settings, custom XML data…) and the
    // package's (its thumbnail). Written back as they came.
    std::vector<PartieConservee::Relation> relationsDocument, relationsPaquet;

    bool operator==(const ConservationDocument &o) const
    {
        return memeValeur(sectionFinale, o.sectionFinale) && notesFin == o.notesFin
            && formatNotesFin == o.formatNotesFin && pagesPairesEtImpaires == o.pagesPairesEtImpaires
            && memeValeur(variables, o.variables) && memeValeur(langue, o.langue) && proprietes == o.proprietes
            && paragrapheParDefaut == o.paragrapheParDefaut && defauts == o.defauts
            && relationsDocument == o.relationsDocument && relationsPaquet == o.relationsPaquet
            && styles == o.styles
            && std::equal(reglages.begin(), reglages.end(), o.reglages.begin(), o.reglages.end(),
                          [](const auto &a, const auto &b) { return a.first == b.first && memeValeur(a.second, b.second); })
            && modeCompatibilite == o.modeCompatibilite;
    }
    bool estVide() const
    {
        return !sectionFinale && notesFin.isEmpty() && formatNotesFin.isEmpty() && !pagesPairesEtImpaires
            && !variables && !langue && proprietes.estVide() && !paragrapheParDefaut && !defauts
            && relationsDocument.empty() && relationsPaquet.empty() && reglages.empty() && styles.empty();
    }
};
// Shared, and compared by the value it points to.
struct ConservationDocumentPtr : std::shared_ptr<const ConservationDocument> {
    using std::shared_ptr<const ConservationDocument>::shared_ptr;
    ConservationDocumentPtr(std::shared_ptr<const ConservationDocument> p)
        : std::shared_ptr<const ConservationDocument>(std::move(p)) {}
    bool operator==(const ConservationDocumentPtr &o) const { return memeValeur<ConservationDocument>(*this, o); }
};
