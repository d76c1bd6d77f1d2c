/*
 * Turns a document, or one attributed text, into a tree of Qt JSON objects. Body, headers,
 * footers, notes and text boxes all go through texte, which splits a text into runs and hands each
 * attribute to valeur; paragraph styles, table cells and colours have converters of their own. One
 * Identites travels by reference through a whole call, so a block or list shared by several
 * paragraphs shows the same id wherever it appears. Ids are given in the order of the calls, so
 * moving a call that converts text can renumber them.
 */
#include "tools/docx-dump/JsonDocument.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"
#include "Word/modele/Revision.h"

#include <QJsonArray>
#include <QUuid>

#include <type_traits>

namespace {

// Stable ids for shared objects (text blocks, lists) within one document: numbered in
// the order they are first met.
struct Identites {
    // The keys are addresses and are only compared. They identify an object only while it lives,
    // so the document has to outlive the conversion: a freed address could be given to another
    // object, which would then take the old id.
    QHash<const void *, QString> ids;
    QString id(const void *objet, const char *prefixe)
    {
        auto it = ids.constFind(objet);
        if (it != ids.constEnd())
            return *it;
        // The number counts all objects met so far, whatever their prefix. Two cells of one table,
        // met first, give bloc1 with tableau2, then bloc3 with tableau2 again.
        const QString nouveau = QString::fromLatin1(prefixe) + QString::number(ids.size() + 1);
        ids.insert(objet, nouveau);
        return nouveau;
    }
};

// Writes #RRGGBB, or #RRGGBBAA when the colour is not opaque. The alpha comes last, unlike in Qt's
// own #AARRGGBB: orange 255, 128, 0 gives #FF8000, and #FF800080 with an alpha of 128. An invalid
// colour gives null.
QJsonValue couleur(const QColor &c)
{
    if (!c.isValid())
        return QJsonValue();
    const QColor rgb = c.toRgb();
    QString t = QStringLiteral("#%1%2%3")
                    .arg(rgb.red(), 2, 16, QLatin1Char('0'))
                    .arg(rgb.green(), 2, 16, QLatin1Char('0'))
                    .arg(rgb.blue(), 2, 16, QLatin1Char('0'));
    if (rgb.alpha() != 255)
        t += QStringLiteral("%1").arg(rgb.alpha(), 2, 16, QLatin1Char('0'));
    return t.toUpper();
}

// Null keeps a value that was not set apart from one set to 0, false or an empty string.
QJsonValue optionnel(const std::optional<double> &v) { return v ? QJsonValue(*v) : QJsonValue(); }
QJsonValue optionnel(const std::optional<bool> &v) { return v ? QJsonValue(*v) : QJsonValue(); }
QJsonValue optionnel(const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(); }
QJsonValue optionnel(const std::optional<QColor> &v) { return v ? couleur(*v) : QJsonValue(); }

QString alignement(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Left: return QStringLiteral("left");
    case TextAlignment::Right: return QStringLiteral("right");
    case TextAlignment::Center: return QStringLiteral("center");
    case TextAlignment::Justified: return QStringLiteral("justified");
    // Natural leaves the switch and shares the return below with any value outside the
    // enumeration. With no default label, compilers can warn when a new alignment is added without
    // its case.
    case TextAlignment::Natural: break;
    }
    return QStringLiteral("natural");
}

QJsonObject bords(const TextBlock &b, TextBlock::Layer couche)
{
    return QJsonObject{{QStringLiteral("minX"), b.width(couche, TextBlock::MinX)},
                       {QStringLiteral("minY"), b.width(couche, TextBlock::MinY)},
                       {QStringLiteral("maxX"), b.width(couche, TextBlock::MaxX)},
                       {QStringLiteral("maxY"), b.width(couche, TextBlock::MaxY)}};
}

// The block must not be null; styleParagraphe filters null ones out before calling.
QJsonObject bloc(const std::shared_ptr<TextBlock> &b, Identites &ids)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), ids.id(b.get(), "bloc"));
    o.insert(QStringLiteral("largeur"), b->contentWidth());
    // largeur is a percentage or a length according to this flag, so a reader of the JSON needs
    // both.
    o.insert(QStringLiteral("largeurEnPourcentage"), b->contentWidthValueType() == TextBlock::Percentage);
    o.insert(QStringLiteral("bordure"), bords(*b, TextBlock::Border));
    o.insert(QStringLiteral("marge"), bords(*b, TextBlock::Padding));
    QJsonObject couleurs;
    // These names are matched to Edge by number, so they hold only while its values 0 to 3 run in
    // this order. Edges without a valid colour are left out of the object.
    const char *noms[] = {"minX", "minY", "maxX", "maxY"};
    for (int e = 0; e < 4; ++e)
        if (b->borderColor(TextBlock::Edge(e)).isValid())
            couleurs.insert(QString::fromLatin1(noms[e]), couleur(b->borderColor(TextBlock::Edge(e))));
    o.insert(QStringLiteral("couleursBordure"), couleurs);
    if (b->backgroundColor().isValid())
        o.insert(QStringLiteral("fond"), couleur(b->backgroundColor()));
    o.insert(QStringLiteral("alignementVertical"), int(b->verticalAlignment()));
    // Only a table cell has a place in a grid. Its position is a start and a span: ligne 2 with
    // lignes 3 covers rows 2, 3 and 4.
    if (auto cellule = std::dynamic_pointer_cast<TextTableBlock>(b)) {
        o.insert(QStringLiteral("type"), QStringLiteral("cellule"));
        QJsonObject table;
        // The id is asked for before the pointer is checked, so a cell without a table still gets
        // a tableau object, with only an id in it. Such cells share one id, since they all look up
        // the null address.
        table.insert(QStringLiteral("id"), ids.id(cellule->table().get(), "tableau"));
        if (cellule->table()) {
            table.insert(QStringLiteral("colonnes"), cellule->table()->numberOfColumns());
            table.insert(QStringLiteral("bordure"), bords(*cellule->table(), TextBlock::Border));
        }
        o.insert(QStringLiteral("tableau"), table);
        o.insert(QStringLiteral("ligne"), cellule->startingRow());
        o.insert(QStringLiteral("lignes"), cellule->rowSpan());
        o.insert(QStringLiteral("colonne"), cellule->startingColumn());
        o.insert(QStringLiteral("colonnes"), cellule->columnSpan());
    } else {
        o.insert(QStringLiteral("type"), QStringLiteral("bloc"));
    }
    return o;
}

QJsonObject styleParagraphe(const ParagraphStyle &s, Identites &ids)
{
    QJsonObject o;
    o.insert(QStringLiteral("alignment"), alignement(s.alignment));
    o.insert(QStringLiteral("headIndent"), s.headIndent);
    o.insert(QStringLiteral("firstLineHeadIndent"), s.firstLineHeadIndent);
    o.insert(QStringLiteral("tailIndent"), s.tailIndent);
    o.insert(QStringLiteral("paragraphSpacing"), s.paragraphSpacing);
    o.insert(QStringLiteral("paragraphSpacingBefore"), s.paragraphSpacingBefore);
    o.insert(QStringLiteral("lineHeightMultiple"), s.lineHeightMultiple);
    o.insert(QStringLiteral("minimumLineHeight"), s.minimumLineHeight);
    o.insert(QStringLiteral("maximumLineHeight"), s.maximumLineHeight);
    o.insert(QStringLiteral("lineSpacing"), s.lineSpacing);
    o.insert(QStringLiteral("defaultTabInterval"), s.defaultTabInterval);
    QJsonArray tabs;
    for (const TextTab &t : s.tabStops)
        tabs.append(QJsonObject{{QStringLiteral("alignment"), alignement(t.alignment)},
                                {QStringLiteral("location"), t.location}});
    o.insert(QStringLiteral("tabStops"), tabs);
    QJsonArray blocs;
    for (const auto &b : s.textBlocks)
        if (b)
            blocs.append(bloc(b, ids));
    o.insert(QStringLiteral("textBlocks"), blocs);
    QJsonArray listes;
    for (const auto &l : s.textLists)
        if (l)
            listes.append(QJsonObject{{QStringLiteral("id"), ids.id(l.get(), "liste")},
                                      {QStringLiteral("markerFormat"), l->markerFormat()},
                                      {QStringLiteral("startingItemNumber"), l->startingItemNumber()}});
    o.insert(QStringLiteral("textLists"), listes);
    // Written only when set: a missing headerLevel means 0, and a missing pageBreakBefore means
    // false.
    if (s.headerLevel)
        o.insert(QStringLiteral("headerLevel"), s.headerLevel);
    if (s.pageBreakBefore)
        o.insert(QStringLiteral("pageBreakBefore"), true);
    return o;
}

QJsonValue valeur(const AttributeValue &v, Identites &ids)
{
    switch (v.type()) {
    case AttributeValue::Invalid: return QJsonValue();
    case AttributeValue::Bool: return v.toBool();
    case AttributeValue::Int: return double(v.toInt());
    case AttributeValue::Double: return v.toDouble();
    case AttributeValue::String: return v.toString();
    case AttributeValue::Color: return couleur(v.toColor());
    case AttributeValue::Font: {
        const FontDescriptor f = v.font();
        return QJsonObject{{QStringLiteral("famille"), f.family},
                           {QStringLiteral("taille"), f.pointSize},
                           {QStringLiteral("gras"), f.bold},
                           {QStringLiteral("italique"), f.italic}};
    }
    case AttributeValue::Url: return v.toUrl().toString();
    case AttributeValue::Paragraph: return styleParagraphe(v.paragraphStyle(), ids);
    case AttributeValue::Attachment: {
        const TextAttachmentPtr a = v.attachment();
        // Only the size in bytes is written, not the content. Without an attachment the default
        // QSizeF gives -1 for both width and height, and octets is 0.
        const QSizeF taille = a ? a->displaySize() : QSizeF();
        return QJsonObject{{QStringLiteral("largeur"), taille.width()},
                           {QStringLiteral("hauteur"), taille.height()},
                           {QStringLiteral("octets"), a ? double(a->contents.size()) : 0.0}};
    }
    case AttributeValue::Object: {
        // An Object value can hold different types, so the known ones are tried in turn and the
        // first match wins; other objects fall through to their own description, or null when
        // there is none. Dates are converted to UTC so that the output does not depend on the
        // machine's time zone.
        if (auto r = v.object<Revision>())
            return QJsonObject{{QStringLiteral("auteur"), r->auteur()},
                               {QStringLiteral("date"), r->dateInconnue()
                                                            ? QJsonValue()
                                                            : QJsonValue(r->date().toUTC().toString(Qt::ISODate))}};
        if (auto f = v.object<FinSection>())
            return QJsonObject{{QStringLiteral("colonnes"), f->colonnes()},
                               {QStringLiteral("ecart"), f->ecart()},
                               {QStringLiteral("separateur"), f->separateur()},
                               {QStringLiteral("continu"), f->continu()}};
        return v.toObject() ? QJsonValue(v.toObject()->description()) : QJsonValue();
    }
    }
    return QJsonValue();
}

// Each run is given as a start and a length in texte, with its attributes by name. Runs are taken
// in order, which makes the ids they hand out follow the text.
QJsonObject texte(const AttributedString &t, Identites &ids)
{
    QJsonArray runs;
    for (int i = 0; i < t.runCount(); ++i) {
        const Range r = t.runRange(i);
        QJsonObject attributs;
        for (auto it = t.runAttributes(i).begin(); it != t.runAttributes(i).end(); ++it)
            attributs.insert(it.key(), valeur(it.value(), ids));
        runs.append(QJsonObject{{QStringLiteral("debut"), r.location},
                                {QStringLiteral("longueur"), r.length},
                                {QStringLiteral("attributs"), attributs}});
    }
    return QJsonObject{{QStringLiteral("texte"), t.string()}, {QStringLiteral("runs"), runs}};
}

// An absent header gives null, while one that exists but is empty gives an object with an empty
// texte.
QJsonValue texteOptionnel(const std::optional<AttributedString> &t, Identites &ids)
{
    return t ? QJsonValue(texte(*t, ids)) : QJsonValue();
}

QJsonObject objet(const ObjetFlottant &o, Identites &ids)
{
    QJsonObject r;
    r.insert(QStringLiteral("id"), o.id().toString(QUuid::WithoutBraces));
    r.insert(QStringLiteral("ancre"), o.ancre);
    r.insert(QStringLiteral("cadre"), QJsonArray{o.cadre.x(), o.cadre.y(), o.cadre.width(), o.cadre.height()});
    r.insert(QStringLiteral("habillage"), ObjetFlottant::brut(o.habillage));
    r.insert(QStringLiteral("depuisParagraphe"), optionnel(o.depuisParagraphe));
    r.insert(QStringLiteral("depuisColonne"), optionnel(o.depuisColonne));
    if (o.hautEtBas)
        r.insert(QStringLiteral("hautEtBas"), true);
    QJsonObject contenu;
    // The last branch takes whatever is neither an image nor a text. A new kind of content would
    // land there too, and would compile only if it had the members of a shape.
    std::visit(
        [&](const auto &c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ObjetFlottant::ContenuImage>) {
                contenu.insert(QStringLiteral("type"), QStringLiteral("image"));
                contenu.insert(QStringLiteral("octets"), double(c.donnees.size()));
                contenu.insert(QStringLiteral("recadrage"),
                               QJsonObject{{QStringLiteral("haut"), c.recadrage.top},
                                           {QStringLiteral("gauche"), c.recadrage.left},
                                           {QStringLiteral("bas"), c.recadrage.bottom},
                                           {QStringLiteral("droite"), c.recadrage.right}});
            } else if constexpr (std::is_same_v<T, ObjetFlottant::ContenuTexte>) {
                contenu.insert(QStringLiteral("type"), QStringLiteral("texte"));
                // The text of a box goes through the same ids as the body, so a list or table
                // shared with it keeps its number.
                contenu.insert(QStringLiteral("texte"), texte(c.texte, ids));
                contenu.insert(QStringLiteral("fond"), optionnel(c.fond));
                contenu.insert(QStringLiteral("bordure"), optionnel(c.bordure));
            } else {
                contenu.insert(QStringLiteral("type"), QStringLiteral("forme"));
                contenu.insert(QStringLiteral("forme"), ObjetFlottant::brut(c.forme));
                contenu.insert(QStringLiteral("remplissage"), optionnel(c.remplissage));
                contenu.insert(QStringLiteral("trait"), optionnel(c.trait));
                contenu.insert(QStringLiteral("epaisseur"), c.epaisseur);
            }
        },
        o.contenu);
    r.insert(QStringLiteral("contenu"), contenu);
    return r;
}

} // namespace

QJsonObject texteEnJson(const AttributedString &t)
{
    // A fresh Identites for each call restarts the numbers at 1; ids from two calls cannot be
    // compared.
    Identites ids;
    return texte(t, ids);
}

QJsonObject documentEnJson(const DocumentTexte &d)
{
    Identites ids;
    QJsonObject o;
    // The body is converted first, so its blocks and lists take the lowest numbers; headers,
    // footers, notes and floating objects follow in the order of the calls below.
    o.insert(QStringLiteral("corps"), texte(d.corps, ids));
    o.insert(QStringLiteral("format"),
             QJsonObject{{QStringLiteral("taille"), QJsonArray{d.format.taille.width(), d.format.taille.height()}},
                         {QStringLiteral("marges"), QJsonObject{{QStringLiteral("haut"), d.format.marges.top},
                                                                {QStringLiteral("gauche"), d.format.marges.left},
                                                                {QStringLiteral("bas"), d.format.marges.bottom},
                                                                {QStringLiteral("droite"), d.format.marges.right}}},
                         {QStringLiteral("distanceEntete"), d.format.distanceEntete},
                         {QStringLiteral("distancePied"), d.format.distancePied}});
    o.insert(QStringLiteral("entete"), texteOptionnel(d.entete, ids));
    o.insert(QStringLiteral("pied"), texteOptionnel(d.pied, ids));
    o.insert(QStringLiteral("premierePageDifferente"), d.premierePageDifferente);
    o.insert(QStringLiteral("entetePremiere"), texteOptionnel(d.entetePremiere, ids));
    o.insert(QStringLiteral("piedPremiere"), texteOptionnel(d.piedPremiere, ids));
    QJsonObject notes;
    // JSON keys are strings, and QJsonObject keeps them sorted as such, so note 10 comes before
    // note 2 in the output.
    for (auto it = d.notes.begin(); it != d.notes.end(); ++it)
        notes.insert(QString::number(it.key()), texte(it.value(), ids));
    o.insert(QStringLiteral("notes"), notes);
    QJsonObject commentaires;
    for (auto it = d.commentaires.begin(); it != d.commentaires.end(); ++it) {
        // A comment's text is put in as it is, without runs. Its date is in UTC like that of a
        // revision, but an invalid date gives an empty string rather than null.
        const Commentaire &c = it.value();
        commentaires.insert(QString::number(it.key()),
                            QJsonObject{{QStringLiteral("id"), c.id},
                                        {QStringLiteral("auteur"), c.auteur},
                                        {QStringLiteral("initiales"), c.initiales},
                                        {QStringLiteral("date"), c.date.toUTC().toString(Qt::ISODate)},
                                        {QStringLiteral("texte"), c.texte},
                                        {QStringLiteral("resolu"), c.resolu}});
    }
    o.insert(QStringLiteral("commentaires"), commentaires);
    o.insert(QStringLiteral("colonnes"), d.colonnes);
    o.insert(QStringLiteral("ecartColonnes"), d.ecartColonnes);
    o.insert(QStringLiteral("separateurColonnes"), d.separateurColonnes);
    QJsonArray objets;
    for (const ObjetFlottant &obj : d.objets)
        objets.append(objet(obj, ids));
    o.insert(QStringLiteral("objets"), objets);
    QJsonArray styles;
    // The optional fields show what the style holds itself: null where it has no value, with
    // parent left for the reader of the JSON to follow. alignement is tested here because
    // optionnel has no overload for it.
    for (const StyleDocument &s : d.styles)
        styles.append(QJsonObject{
            {QStringLiteral("id"), s.id},
            {QStringLiteral("nom"), s.nom},
            {QStringLiteral("parent"), optionnel(s.parent)},
            {QStringLiteral("police"), optionnel(s.police)},
            {QStringLiteral("taille"), optionnel(s.taille)},
            {QStringLiteral("gras"), optionnel(s.gras)},
            {QStringLiteral("italique"), optionnel(s.italique)},
            {QStringLiteral("couleur"), optionnel(s.couleur)},
            {QStringLiteral("alignement"), s.alignement ? QJsonValue(alignement(*s.alignement)) : QJsonValue()},
            {QStringLiteral("avant"), optionnel(s.avant)},
            {QStringLiteral("apres"), optionnel(s.apres)},
            {QStringLiteral("interligne"), optionnel(s.interligne)},
            {QStringLiteral("retraitGauche"), optionnel(s.retraitGauche)},
            {QStringLiteral("premiereLigne"), optionnel(s.premiereLigne)}});
    o.insert(QStringLiteral("styles"), styles);
    o.insert(QStringLiteral("remarques"), QJsonArray::fromStringList(d.remarques));
    return o;
}
