// Commands of a page column: the context menu (spelling suggestions, clipboard, font panel), the
// font panel itself, Ctrl+T, and the automatic dash substitution of typed text.
#include "app/layout/ZoneTexte.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/Listes.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/TableauTexte.h"
#include "app/layout/VerificationOrthographe.h"
#include "app/layout/VueFeuilles.h"
#include "platform/layout/Fonts.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"
#include "platform/text/TextList.h"
#include "platform/ui/TextEdit.h"

#include <QFontDialog>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>

QString ZoneTexte::actionPolice() { return QStringLiteral("Police"); }
QString ZoneTexte::actionTiret() { return QStringLiteral("Tiret cadratin"); }
QString ZoneTexte::actionCorrection() { return QStringLiteral("Correction"); }

namespace {

constexpr QChar TiretCadratin(0x2014);

// Whether deleting the paragraph break at saut would join a table cell's paragraph with one
// outside it or with another cell's: the text of one would pass into the other, and the table
// read again would lose it. An empty paragraph outside any table goes whole and joins nothing.
// A cell's break before the end of the text joins its paragraph with the empty last line.
bool joindraitDesCases(const AttributedString &t, int saut)
{
    if (saut < 0 || saut >= t.length() || !AttributedString::isParagraphSeparator(t.characterAt(saut)))
        return false;
    const Range avant = t.paragraphRange(Range(saut, 0));
    const int suite = avant.location + avant.length;
    const std::shared_ptr<TextTableBlock> a = TableauTexte::blocCase(t, avant.location);
    if (suite >= t.length())
        return a != nullptr;
    const std::shared_ptr<TextTableBlock> b = TableauTexte::blocCase(t, suite);
    if (a == b)
        return false;
    return a || avant.length > 1;
}

FontDescriptor policeDe(const Attributes &a)
{
    const AttributeValue v = a.value(Attr::Font);
    return v.isFont() ? v.font() : FontDescriptor::defaultFont();
}

}  // namespace

// ---- keys and context menu ----------------------------------------------------------------------

QString ZoneTexte::actionRetirerListe() { return QStringLiteral("Retirer la liste"); }

QString ZoneTexte::actionNiveauListe() { return QStringLiteral("Niveau de liste"); }

bool ZoneTexte::toucheNiveauListe(QKeyEvent *event)
{
    TextStorage *ts = textStorage();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool tab = event->key() == Qt::Key_Tab && mods == Qt::NoModifier;
    const bool arriere = event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && mods == Qt::ShiftModifier);
    if (!ts || !group() || !isEditable() || (!tab && !arriere) || ts->length() == 0)
        return false;
    const Range sel = selectedRange();
    const int c = std::min(sel.location, ts->length() - 1);
    QList<Range> paragraphes;
    if (sel.length == 0) {
        // The caret at the start of an item: before its marker or just after it.
        const Range p = ts->paragraphRange(Range(c, 0));
        const int m = longueurMarque(*ts, p);
        if (m == 0 || sel.location > p.location + m || niveauListe(*ts, p.location) == 0)
            return false;
        paragraphes = {p};
    } else {
        // A selection over several paragraphs, every one of them a list item.
        paragraphes = plagesParagraphes(*ts, sel);
        if (paragraphes.size() < 2)
            return false;
        for (const Range &p : paragraphes)
            if (niveauListe(*ts, p.location) == 0 || longueurMarque(*ts, p) == 0)
                return false;
    }
    Manuscrit *manu = manuscrit();
    if (!manu)
        return false;
    const Range tout(paragraphes.constFirst().location,
                     paragraphes.constLast().location + paragraphes.constLast().length - paragraphes.constFirst().location);
    // Tried on a copy first: nothing is recorded when no item can move (Shift+Tab at level 1).
    MutableAttributedString essai(ts->attributedSubstring(tout));
    QList<Range> relatifs;
    for (const Range &p : paragraphes)
        relatifs.append(Range(p.location - tout.location, p.length));
    if (!changerNiveauListe(relatifs, tab ? 1 : -1, essai))
        return true;
    const int longueurAvant = ts->length();
    if (!canChangeText(tout, std::nullopt))
        return true;
    breakUndoCoalescing();
    {
        Manuscrit::Edition etape(*manu, actionNiveauListe());
        changeInPlace(tout, [&](TextStorage &t) { changerNiveauListe(paragraphes, tab ? 1 : -1, t); });
    }
    // The caret stays at the start of its item's text; a selection keeps its whole items. The
    // caret's state (indents, list) is read again in the update pass that follows the edit,
    // even when the caret did not move.
    if (sel.length == 0) {
        const Range p = ts->paragraphRange(Range(std::min(tout.location, ts->length()), 0));
        setSelectedRange(Range(std::min(p.location + longueurMarque(*ts, p), ts->length()), 0));
    } else {
        const int fin = std::clamp(sel.end() + ts->length() - longueurAvant, tout.location, ts->length());
        setSelectedRange(Range(tout.location, fin - tout.location));
    }
    breakUndoCoalescing();
    return true;
}

StyleHorsListe ZoneTexte::styleHorsListe() const
{
    return [this](const Attributes &attributs, const ParagraphStyle &style) {
        const ZoneTexteDelegue *d = delegueZone();
        return (d ? d->styleHorsListe(attributs, style) : std::nullopt).value_or(sansListe(style));
    };
}

bool ZoneTexte::toucheDeListe(QKeyEvent *event)
{
    TextStorage *ts = textStorage();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool entree = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
    const bool arriere = event->key() == Qt::Key_Backspace && mods == Qt::NoModifier;
    if (!ts || !group() || !isEditable() || (!entree && !arriere) || selectedRange().length > 0 || ts->length() == 0)
        return false;
    const int c = selectedRange().location;
    const Range p = ts->paragraphRange(Range(std::min(c, ts->length() - 1), 0));
    const int m = longueurMarque(*ts, p);
    // Only with the caret after a whole marker: inside one, nothing is a list gesture.
    if (m == 0 || c < p.location + m || c > p.location + p.length)
        return false;
    const AttributeValue v = ts->attribute(Attr::ParagraphStyle, p.location);
    if (!v.isParagraphStyle() || v.paragraphStyle().textLists.isEmpty())
        return false;
    const std::shared_ptr<TextList> liste = v.paragraphStyle().textLists.constLast();
    int fin = p.location + p.length;
    while (fin > p.location + m && AttributedString::isParagraphSeparator(ts->characterAt(fin - 1)))
        --fin;
    const bool vide = fin == p.location + m;
    if ((arriere && c == p.location + m) || (entree && vide)) {
        // The item leaves the list: its marker and its list go, the others are numbered again.
        Manuscrit *manu = manuscrit();
        if (!manu)
            return false;
        if (!canChangeText(p, std::nullopt))
            return true;
        breakUndoCoalescing();
        {
            Manuscrit::Edition etape(*manu, actionRetirerListe());
            changeInPlace(p, [&](TextStorage &t) { appliquerListe(nullptr, {p}, t, Attributes(), styleHorsListe()); });
        }
        setSelectedRange(Range(std::min(p.location, ts->length()), 0));
        // The empty paragraph left at the end of the text has no character of its own: what
        // is typed there would take the item's paragraph from the break before it. It is out
        // of the list (the caret's state is read again in the update pass after the edit,
        // whether or not the caret moved).
        if (p.location >= ts->length() && group()) {
            if (const std::optional<Attributes> hors = frappeHorsListe(typingAttributes(), styleHorsListe()))
                setTypingAttributes(*hors);
        }
        return true;
    }
    if (!entree)
        return false;
    // Return at the end of a heading numbered as its style numbers it: the style's next paragraph
    // (body text), as after any heading, not one more heading.
    if (c == fin) {
        const ZoneTexteDelegue *d = delegueZone();
        if (d && d->numeroteParSonStyle(ts->attributes(p.location))
            && d->attributsParagrapheSuivant(ts->attributes(std::min(fin, ts->length() - 1))))
            return false;
    }
    // Return in an item: the next item starts with its marker; a numbered list is numbered again
    // (that list only: the others keep their labels).
    const QList<std::shared_ptr<TextList>> &listes = v.paragraphStyle().textLists;
    const QString marque = QStringLiteral("\t") + libelleSuivant(*ts, p.location) + QStringLiteral("\t");
    Manuscrit *manu = manuscrit();
    std::optional<Manuscrit::Edition> etape;
    if (manu)
        etape.emplace(*manu);
    breakUndoCoalescing();
    const Attributes frappe = typingAttributes();
    // The break and the new marker belong to no comment or link of the item before.
    setTypingAttributes(frappe.without(AttributsVL::marqueListe())
                            .without(AttributsVL::commentaire())
                            .without(Attr::Link)
                            .with(Attr::ParagraphStyle, v.paragraphStyle()));
    TextView::insertText(QStringLiteral("\n") + marque);
    if (manu && !liste->isBullet()) {
        // The caret stays after the new item's marker, whatever the numbering rewrites before it.
        int apres = selectedRange().location;
        if (numeroterListes(*ts, {listes.constFirst()}, &apres))
            setSelectedRange(Range(std::clamp(apres, 0, ts->length()), 0));
    }
    breakUndoCoalescing();
    return true;
}

bool ZoneTexte::toucheStyleSuivant(QKeyEvent *event)
{
    TextStorage *ts = textStorage();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool entree = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
    const ZoneTexteDelegue *delegue = delegueZone();
    Manuscrit *manu = manuscrit();
    if (!ts || !group() || !isEditable() || !entree || !delegue || !manu || selectedRange().length > 0)
        return false;
    // The caret at the end of its paragraph's text; the paragraph's end, and what follows the
    // break typed: the old end, which becomes the new paragraph's (none at the end of the text).
    const int c = selectedRange().location, n = ts->length();
    Attributes marque;
    Range suite;
    if (c < n) {
        const Range p = ts->paragraphRange(Range(c, 0));
        int fin = p.location + p.length;
        while (fin > p.location && AttributedString::isParagraphSeparator(ts->characterAt(fin - 1)))
            --fin;
        if (c != fin || fin == p.location + p.length)
            return false;
        marque = ts->attributes(c);
        suite = Range(c, p.location + p.length - c);
    } else {
        marque = n > 0 && !AttributedString::isParagraphSeparator(ts->characterAt(n - 1)) ? ts->attributes(n - 1)
                                                                                       : typingAttributes();
    }
    const std::optional<Attributes> attributs = delegue->attributsParagrapheSuivant(marque);
    if (!attributs)
        return false;
    {
        Manuscrit::Edition etape(*manu);
        breakUndoCoalescing();
        const int longueur = ts->length();
        insertNewline();
        if (ts->length() == longueur)
            return true;  // refused
        const int debut = selectedRange().location;
        if (suite.length > 0 && debut + suite.length <= ts->length()) {
            const Range fin(debut, suite.length);
            // The old end keeps what marks it (a tracked change, a comment, a bookmark).
            Attributes a = *attributs;
            for (const QString &cle : {AttributsVL::insertion(), AttributsVL::suppression(), AttributsVL::commentaire(),
                                       AttributsVL::signets()})
                if (const AttributeValue v = ts->attribute(cle, debut); v.isValid())
                    a.insert(cle, v);
            manu->reecrireAttributs(fin, a);
        }
        setTypingAttributes(*attributs);
    }
    breakUndoCoalescing();
    return true;
}

void ZoneTexte::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_T && mods == Qt::ControlModifier && m_panneauPolices) {
        ouvrirPanneauPolices();
        event->accept();
        return;
    }
    if (toucheDeListe(event) || toucheStyleSuivant(event)) {
        event->accept();
        return;
    }
    // Tab and Shift+Tab in a table go from cell to cell.
    const bool tab = event->key() == Qt::Key_Tab && mods == Qt::NoModifier;
    const bool tabArriere = event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && mods == Qt::ShiftModifier);
    if ((tab || tabArriere) && isEditable() && delegueZone() && delegueZone()->tabulationDansTableau(tabArriere)) {
        event->accept();
        return;
    }
    if (toucheNiveauListe(event)) {
        event->accept();
        return;
    }
    // Backspace at the start of a cell, or Delete at the end of the paragraph before a table,
    // never joins a cell with what lies outside it.
    const bool arriere = event->key() == Qt::Key_Backspace, avant = event->key() == Qt::Key_Delete;
    if ((arriere || avant) && !(mods & ~Qt::ControlModifier) && textStorage() && selectedRange().length == 0) {
        const int saut = arriere ? selectedRange().location - 1 : selectedRange().location;
        if (joindraitDesCases(*textStorage(), saut)) {
            event->accept();
            return;
        }
    }
    TextView::keyPressEvent(event);
}

void ZoneTexte::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (!group() || !textStorage()) {
        event->ignore();
        return;
    }
    const int index = characterIndexForPoint(event->pos());
    const Range sel = selectedRange();
    if (index < sel.location || index > sel.end())
        setSelectedRange(Range(index, 0));
    makeFirstResponder();
    QMenu *menu = menuContextuel(index, event->widget());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->screenPos());
    event->accept();
}

QMenu *ZoneTexte::menuContextuel(int index, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QPointer<ZoneTexte> moi(this);
    VerificationOrthographe *verif = m_orthographe ? VerificationOrthographe::pour(group()) : nullptr;
    if (verif && textStorage()) {
        if (const std::optional<Range> faute = verif->fauteA(index)) {
            const Range mot = *faute;
            const QString texte = textStorage()->string().mid(mot.location, mot.length);
            const QStringList propositions = verif->orthographe().suggestions(texte, 6);
            for (const QString &p : propositions)
                menu->addAction(p, this, [moi, mot, texte, p] {
                    if (moi && moi->textStorage() && moi->textStorage()->string().mid(mot.location, mot.length) == texte)
                        moi->remplacerMot(mot, p);
                });
            if (propositions.isEmpty())
                menu->addAction(QStringLiteral("Aucune suggestion"))->setEnabled(false);
            menu->addSeparator();
            QPointer<VerificationOrthographe> v(verif);
            menu->addAction(QStringLiteral("Ignorer"), this, [v, texte] {
                if (v) {
                    v->orthographe().ignorer(texte);
                    v->toutRevoir();
                }
            });
            menu->addAction(QStringLiteral("Ajouter au dictionnaire"), this, [v, texte] {
                if (v) {
                    v->orthographe().ajouterAuDictionnaire(texte);
                    v->toutRevoir();
                }
            });
            menu->addSeparator();
        }
    }
    // The document's commands when its window made them, else the column's own.
    auto *feuilles = dynamic_cast<VueFeuilles *>(scene());
    if (feuilles && feuilles->commandesEdition()) {
        feuilles->commandesEdition()(*menu);
    } else {
        const bool selection = selectedRange().length > 0;
        menu->addAction(QStringLiteral("Couper"), this, [moi] { if (moi) moi->cut(); })->setEnabled(selection && isEditable());
        menu->addAction(QStringLiteral("Copier"), this, [moi] { if (moi) moi->copy(); })->setEnabled(selection);
        menu->addAction(QStringLiteral("Coller"), this, [moi] { if (moi) moi->paste(); })->setEnabled(isEditable());
    }
    if (m_panneauPolices) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Police…"), this, [moi] { if (moi) moi->ouvrirPanneauPolices(); });
    }
    return menu;
}

void ZoneTexte::remplacerMot(Range mot, const QString &remplacement)
{
    TextStorage *ts = textStorage();
    if (!ts || mot.end() > ts->length())
        return;
    if (const std::optional<int> fin = remplacerTexte(mot, remplacement, actionCorrection()))
        setSelectedRange(Range(*fin, 0));
}

// ---- font panel -------------------------------------------------------------------------------------

QFont ZoneTexte::policeSelection() const
{
    const Range sel = selectedRange();
    TextStorage *ts = textStorage();
    const FontDescriptor fd = ts && sel.length > 0 && sel.location < ts->length()
                                  ? policeDe(ts->attributes(sel.location))
                                  : policeDe(typingAttributes());
    QFont f(Fonts::resolve(fd).family());
    f.setPointSizeF(fd.pointSize > 0 ? fd.pointSize : 12);
    f.setBold(fd.bold);
    f.setItalic(fd.italic);
    return f;
}

QFontDialog *ZoneTexte::ouvrirPanneauPolices()
{
    if (!m_panneauPolices || !group())
        return nullptr;
    QWidget *parent = nullptr;
    if (scene() && !scene()->views().isEmpty())
        parent = scene()->views().first()->window();
    const QFont initiale = policeSelection();
    auto *panneau = new QFontDialog(initiale, parent);
    panneau->setOption(QFontDialog::DontUseNativeDialog, true);
    panneau->setWindowTitle(QStringLiteral("Police"));
    panneau->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ZoneTexte> moi(this);
    connect(panneau, &QFontDialog::fontSelected, this, [moi, initiale](const QFont &choisie) {
        if (moi)
            moi->appliquerPolice(choisie, initiale);
    });
    panneau->open();
    return panneau;
}

void ZoneTexte::appliquerPolice(const QFont &choisie, const QFont &initiale)
{
    auto changer = [&](FontDescriptor fd) {
        if (choisie.family() != initiale.family() && !choisie.family().isEmpty())
            fd.family = choisie.family();
        if (choisie.pointSizeF() > 0 && !qFuzzyCompare(choisie.pointSizeF(), initiale.pointSizeF()))
            fd.pointSize = choisie.pointSizeF();
        if (choisie.bold() != initiale.bold())
            fd.bold = choisie.bold();
        if (choisie.italic() != initiale.italic())
            fd.italic = choisie.italic();
        return fd;
    };
    TextStorage *ts = textStorage();
    if (!ts || !group())
        return;
    const Range sel = selectedRange();
    if (sel.length == 0) {
        Attributes t = typingAttributes();
        t.insert(Attr::Font, changer(policeDe(t)));
        setTypingAttributes(t);
        return;
    }
    QList<std::pair<Range, FontDescriptor>> runs;
    ts->enumerateAttribute(Attr::Font, sel, 0, [&](const AttributeValue &v, Range r, bool &) {
        const FontDescriptor avant = v.isFont() ? v.font() : FontDescriptor::defaultFont();
        const FontDescriptor apres = changer(avant);
        if (apres != avant || !v.isFont())
            runs.append({r, apres});
    });
    if (runs.isEmpty())
        return;
    breakUndoCoalescing();
    if (!canChangeText(sel, std::nullopt))
        return;
    TextEdit etape(*this, actionPolice());
    changeInPlace(sel, [&](TextStorage &t) {
        for (const auto &[r, fd] : std::as_const(runs))
            t.addAttribute(Attr::Font, fd, r);
    });
}

// ---- dash substitution -----------------------------------------------------------------------------

void ZoneTexte::substituerTiret()
{
    TextStorage *ts = textStorage();
    const Range sel = selectedRange();
    if (!ts || sel.length != 0)
        return;
    // The two hyphens just before the boundary that was typed, not the end of a longer run.
    const int p = sel.location - 1;  // the boundary typed
    const QChar tiret(u'-');
    if (p < 2 || p > ts->length() - 1 || ts->characterAt(p - 1) != tiret || ts->characterAt(p - 2) != tiret)
        return;
    if (p >= 3 && ts->characterAt(p - 3) == tiret)
        return;
    const Range tirets(p - 2, 2);
    // The boundary typed stays after the dash (also after struck hyphens).
    if (const std::optional<int> fin = remplacerTexte(tirets, QString(TiretCadratin), actionTiret()))
        setSelectedRange(Range(*fin + 1, 0));
    breakUndoCoalescing();
}
