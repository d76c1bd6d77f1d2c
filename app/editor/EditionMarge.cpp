#include "app/editor/EditionMarge.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/FormatPage.h"
#include "app/editor/StyleParagraphe.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneMarge.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/ParagraphStyle.h"

#include <QGraphicsScene>

namespace {
constexpr double EcartBande = 4;      // room left between the band and the text area
constexpr double HauteurBandeMin = 24;
}  // namespace

EditionMarge::EditionMarge(Paginateur *paginateur, QObject *parent) : QObject(parent), m_paginateur(paginateur) {}

EditionMarge::~EditionMarge() { fermerMarge(); }

Attributes EditionMarge::attributsMarge()
{
    ParagraphStyle centre;
    centre.alignment = TextAlignment::Center;
    return Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Calibri"), 9)},
                      {Attr::ForegroundColor, encreGrise()},
                      {Attr::ParagraphStyle, centre}};
}

QRectF EditionMarge::cadreBande(const FormatPage &f, double hauteurFeuille, bool bas)
{
    const double x = f.marges.left;
    const double largeur = f.taille.width() - f.marges.left - f.marges.right;
    if (bas) {
        const double h = std::max(f.marges.bottom - f.distancePied - EcartBande, HauteurBandeMin);
        return QRectF(x, hauteurFeuille - f.distancePied - h, largeur, h);
    }
    const double h = std::max(f.marges.top - f.distanceEntete - EcartBande, HauteurBandeMin);
    return QRectF(x, f.distanceEntete, largeur, h);
}

void EditionMarge::editerMarge(int page, bool bas)
{
    Paginateur *p = m_paginateur.data();
    if (!p || page < 0 || page >= p->pages().size())
        return;
    fermerMarge();
    VuePage *feuille = p->pages().at(page);
    const bool premiere = page == 0 && p->premierePageDifferente;
    const std::optional<AttributedString> &texte =
        bas ? (premiere ? p->piedPremiere() : p->pied()) : (premiere ? p->entetePremiere() : p->entete());

    auto *marge = new ZoneMarge(cadreBande(feuille->format, feuille->boundingRect().height(), bas), feuille);
    marge->setUndoManager(p->annulationDocument());
    if (texte && texte->length() > 0) {
        marge->textStorage()->setAttributedString(*texte);
        marge->setTypingAttributes(texte->attributes(0));
    } else {
        marge->setTypingAttributes(attributsMarge());
    }
    marge->updateBounds();

    QPointer<EditionMarge> moi(this);
    marge->surChangement = [moi, bas, premiere](const AttributedString &t) {
        if (!moi || !moi->m_paginateur)
            return;
        Paginateur *pg = moi->m_paginateur.data();
        const std::optional<AttributedString> valeur =
            t.length() > 0 ? std::optional<AttributedString>(t) : std::nullopt;
        if (bas)
            premiere ? pg->setPiedPremiere(valeur) : pg->setPied(valeur);
        else
            premiere ? pg->setEntetePremiere(valeur) : pg->setEntete(valeur);
        pg->placerPages();
        for (VuePage *f : pg->pages())
            f->update();
        if (moi->marquerModifie)
            moi->marquerModifie();
    };
    marge->surFin = [moi] {
        if (moi)
            moi->fermerMarge();
    };

    if (bas)
        feuille->piedMasque = true;
    else
        feuille->enteteMasque = true;
    feuille->update();
    marge->makeFirstResponder();
    m_marge = marge;
}

void EditionMarge::fermerMarge()
{
    ZoneMarge *marge = m_marge.data();
    if (!marge)
        return;
    m_marge = nullptr;
    marge->surChangement = nullptr;
    marge->surFin = nullptr;
    if (auto *feuille = qobject_cast<VuePage *>(marge->parentObject())) {
        feuille->enteteMasque = false;
        feuille->piedMasque = false;
        feuille->update();
    }
    // It may be closing from inside its own key handling: it goes at the next turn.
    marge->hide();
    if (QGraphicsScene *scene = marge->scene())
        scene->removeItem(marge);
    marge->deleteLater();
}

void EditionMarge::insererChamp(bool nombrePages)
{
    ZoneMarge *marge = m_marge.data();
    TextStorage *ts = marge ? marge->textStorage() : nullptr;
    if (!ts)
        return;
    const Attributes frappe = marge->typingAttributes();
    Attributes a = frappe;
    a.insert(AttributsVL::champ(), nombrePages ? QStringLiteral("NUMPAGES") : QStringLiteral("PAGE"));
    const Range sel = marge->selectedRange();
    if (!marge->shouldChangeText(sel, QStringLiteral("1")))
        return;
    ts->replaceCharacters(sel, AttributedString(QStringLiteral("1"), a));
    marge->didChangeText();
    marge->setSelectedRange(Range(sel.location + 1, 0));
    // What is typed next is text again, not part of the field.
    marge->setTypingAttributes(frappe);
}
