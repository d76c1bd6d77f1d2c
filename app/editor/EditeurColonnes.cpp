// Columns and the first page: the column break, the column count of the body (with the
// paragraph indents that a narrower column can no longer hold) and the first page's own header
// and footer.

#include "app/editor/Editeur.h"

#include "app/editor/EditionMarge.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/ZoneTexte.h"
#include "platform/text/AttributeObject.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Editeur", francais);
}

// A narrowed column keeps this much line beside an indent.
constexpr double PlaceMinimale = 72;
// A right inset leaves at least this much line after the new left indent.
constexpr double LigneMinimale = 48;

// The indents of a run as they were before a column change narrowed them.
class RetraitAvantColonnes final : public AttributeObject {
public:
    explicit RetraitAvantColonnes(QPointF retraits) : m_retraits(retraits) {}
    QPointF retraits() const { return m_retraits; }
    bool isEqual(const AttributeObject &other) const override
    {
        const auto *o = dynamic_cast<const RetraitAvantColonnes *>(&other);
        return o && o->m_retraits == m_retraits;
    }
    size_t hash() const override { return qHash(m_retraits.x()) ^ (qHash(m_retraits.y()) << 1); }
    QString description() const override
    {
        return QStringLiteral("RetraitAvantColonnes(%1, %2)").arg(m_retraits.x()).arg(m_retraits.y());
    }

private:
    QPointF m_retraits;
};

std::optional<QPointF> retraitsSauves(const AttributeValue &v)
{
    if (const auto r = v.object<RetraitAvantColonnes>())
        return r->retraits();
    return std::nullopt;
}

// The width of one of n columns on the manuscript's page.
double largeurColonne(const Manuscrit &m, int n)
{
    const FormatPage &f = m.format();
    return (f.taille.width() - f.marges.left - f.marges.right - m.ecartColonnes() * (n - 1)) / n;
}

// The paragraph-style runs inside a range, with their styles.
QList<std::pair<Range, ParagraphStyle>> stylesDe(const TextStorage &t, Range plage)
{
    QList<std::pair<Range, ParagraphStyle>> r;
    t.enumerateAttribute(Attr::ParagraphStyle, plage, 0, [&](const AttributeValue &v, Range run, bool &) {
        if (v.isParagraphStyle())
            r.append({run, v.paragraphStyle()});
    });
    return r;
}

}  // namespace

const QString &Editeur::cleRetraitAvantColonnes()
{
    static const QString cle = QStringLiteral("velmora.retraitAvantColonnes");
    return cle;
}

std::optional<QPointF> Editeur::retraitAvantColonnes(int index) const
{
    const TextStorage &t = manuscrit()->texte();
    if (index < 0 || index >= t.length())
        return std::nullopt;
    return retraitsSauves(t.attribute(cleRetraitAvantColonnes(), index));
}

void Editeur::insererSautDeColonne()
{
    ZoneTexte *z = zoneActive();
    if (!z)
        return;
    insererTexte(AttributedString(QString(QChar(0x000B)), z->typingAttributes()), texte("Saut de colonne"));
}

void Editeur::changerColonnes(int n)
{
    n = std::clamp(n, 1, 3);
    const int ancien = manuscrit()->colonnes();
    if (n == ancien)
        return;
    ZoneTexte *z = zoneActive();
    // One step: the indents through the text's own undo, the count through the manuscript's.
    // The pages are rebuilt once it ends.
    Manuscrit::Edition etape(*manuscrit(), texte("Colonnes"));

    TextStorage &t = manuscrit()->texte();
    const Range tout(0, t.length());
    const double largeur = largeurColonne(*manuscrit(), n);
    // Changes the runs through the text view's own check and entry (never a tracked change) in
    // one batch, inside the step.
    const auto modifier = [&](const QList<Range> &runs, const std::function<void(Range)> &changement) {
        if (!z || runs.isEmpty())
            return;
        const Range reunion = Range::fromBounds(runs.first().location, runs.last().end());
        if (reunion.length == 0)
            return;
        z->breakUndoCoalescing();
        if (z->changeInPlace(reunion, [&](TextStorage &) {
                for (const Range &run : runs)
                    changement(run);
            }))
            actualiserEtat();
    };

    if (n > ancien) {
        const double limite = std::max(0.0, largeur - PlaceMinimale);
        QList<Range> trop;
        for (const auto &[run, style] : stylesDe(t, tout)) {
            // Table cells are never narrowed.
            if (style.textBlocks.isEmpty() && (style.headIndent > limite || style.firstLineHeadIndent > limite))
                trop.append(run);
        }
        modifier(trop, [&](Range run) {
            for (auto [r, style] : stylesDe(t, run)) {
                // Indents from before the first of several increases are the ones kept.
                if (!retraitsSauves(t.attribute(cleRetraitAvantColonnes(), r.location)))
                    t.addAttribute(cleRetraitAvantColonnes(),
                                   std::make_shared<RetraitAvantColonnes>(QPointF(style.headIndent, style.firstLineHeadIndent)), r);
                const double exces = std::max(0.0, std::max(style.headIndent, style.firstLineHeadIndent) - limite);
                style.headIndent = std::max(0.0, style.headIndent - exces);
                style.firstLineHeadIndent = std::max(0.0, style.firstLineHeadIndent - exces);
                if (style.tailIndent < 0)
                    style.tailIndent = std::max(style.tailIndent, -std::max(0.0, largeur - style.headIndent - LigneMinimale));
                t.addAttribute(Attr::ParagraphStyle, style, r);
            }
        });
    } else {
        // Saved indents come back once they fit; the others stay saved for a later decrease.
        QList<std::pair<Range, QPointF>> rendus;
        t.enumerateAttribute(cleRetraitAvantColonnes(), tout, 0, [&](const AttributeValue &v, Range run, bool &) {
            if (const auto p = retraitsSauves(v); p && std::max(p->x(), p->y()) <= largeur - PlaceMinimale)
                rendus.append({run, *p});
        });
        QList<Range> runs;
        for (const auto &r : std::as_const(rendus))
            runs.append(r.first);
        modifier(runs, [&](Range run) {
            const auto it = std::find_if(rendus.cbegin(), rendus.cend(), [&](const auto &r) { return r.first == run; });
            for (auto [r, style] : stylesDe(t, run)) {
                style.headIndent = it->second.x();
                style.firstLineHeadIndent = it->second.y();
                t.addAttribute(Attr::ParagraphStyle, style, r);
            }
            t.removeAttribute(cleRetraitAvantColonnes(), run);
        });
    }

    manuscrit()->setColonnes(n);
}

void Editeur::changerPremierePageDifferente(bool premiere)
{
    Manuscrit::Edition etape(*manuscrit(), QCoreApplication::translate("Localizable", "Mise en page"));
    manuscrit()->setPremierePageDifferente(premiere);
}

void Editeur::fermerMarge()
{
    m_marges->fermerMarge();
}
