#include "app/editor/EditionMarge.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/FormatPage.h"
#include "app/editor/StyleParagraphe.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneMarge.h"
#include "app/layout/ZoneTexte.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/ParagraphStyle.h"

#include <QCoreApplication>
#include <QGraphicsScene>

namespace {
constexpr double EcartBande = 4;      // room left between the band and the text area
constexpr double HauteurBandeMin = 24;
}  // namespace

namespace {

// The header or footer that an editor in place edits.
void ecrire(Manuscrit &m, bool premiere, bool bas, const std::optional<AttributedString> &valeur)
{
    if (bas)
        premiere ? m.setPiedPremiere(valeur) : m.setPied(valeur);
    else
        premiere ? m.setEntetePremiere(valeur) : m.setEntete(valeur);
}

}  // namespace

EditionMarge::EditionMarge(VueFeuilles *feuilles, QObject *parent) : QObject(parent), m_feuilles(feuilles) {}

QString EditionMarge::actionEntetePied()
{
    return QCoreApplication::translate("Localizable", "En-tête et pied de page");
}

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
    VueFeuilles *f = m_feuilles.data();
    if (!f || page < 0 || page >= f->pages().size())
        return;
    fermerMarge();
    Manuscrit &m = f->manuscrit();
    VuePage *feuille = f->pages().at(page);
    const bool premiere = page == 0 && m.premierePageDifferente();
    const std::optional<AttributedString> &texte =
        bas ? (premiere ? m.piedPremiere() : m.pied()) : (premiere ? m.entetePremiere() : m.entete());
    m_premiere = premiere;
    m_bas = bas;
    m_avant = texte;

    auto *marge = new ZoneMarge(cadreBande(feuille->format, feuille->boundingRect().height(), bas), feuille);
    marge->setUndoManager(m.annulation());
    if (texte && texte->length() > 0) {
        marge->textStorage()->setAttributedString(*texte);
        marge->setTypingAttributes(texte->attributes(0));
    } else {
        marge->setTypingAttributes(attributsMarge());
    }
    marge->updateBounds();

    QPointer<EditionMarge> moi(this);
    marge->surChangement = [moi, bas, premiere](const AttributedString &t) {
        if (!moi || !moi->m_feuilles)
            return;
        // The editor's own typing steps undo it while it is open.
        Manuscrit &m = moi->m_feuilles->manuscrit();
        Manuscrit::Silence silence(m);
        ecrire(m, premiere, bas, t.length() > 0 ? std::optional<AttributedString>(t) : std::nullopt);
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
    // Closed with the keyboard (Escape): the keys go back to the body text, where its caret is.
    const bool clavier = marge->scene() && marge->scene()->focusItem() == marge;
    m_marge = nullptr;
    marge->surChangement = nullptr;
    marge->surFin = nullptr;
    if (VueFeuilles *f = m_feuilles.data()) {
        // The editing as a whole is one step: the header or footer goes back to what it was
        // when the editor opened, and comes to what it is now again.
        Manuscrit &m = f->manuscrit();
        const std::optional<AttributedString> apres =
            m_bas ? (m_premiere ? m.piedPremiere() : m.pied()) : (m_premiere ? m.entetePremiere() : m.entete());
        if (apres != m_avant) {
            Manuscrit::Edition etape(m, actionEntetePied());
            {
                Manuscrit::Silence silence(m);
                ecrire(m, m_premiere, m_bas, m_avant);
            }
            ecrire(m, m_premiere, m_bas, apres);
        }
    }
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
    if (VueFeuilles *f = m_feuilles.data(); f && clavier)
        if (ZoneTexte *z = f->zoneDuCaractere(f->groupe().selectionActive()))
            z->makeFirstResponder();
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
    if (!marge->canChangeText(sel, QStringLiteral("1")))
        return;
    {
        // A step of its own in the editor's steps (the command names none).
        TextEdit etape(*marge);
        marge->replaceText(sel, AttributedString(QStringLiteral("1"), a));
    }
    marge->setSelectedRange(Range(sel.location + 1, 0));
    // What is typed next is text again, not part of the field.
    marge->setTypingAttributes(frappe);
}
