#include "app/layout/VerificationOrthographe.h"

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextContainer.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewGroup.h"
#include "platform/ui/UndoManager.h"

#include <QGraphicsView>
#include <QTimer>
#include <algorithm>

namespace {

// How far a checked range is widened to reach whole words and addresses; beyond this a run of
// characters without a space is no word anyway.
constexpr int ElargissementMax = 2000;

}  // namespace

VerificationOrthographe *VerificationOrthographe::pour(TextViewGroup *group)
{
    if (!group)
        return nullptr;
    if (auto *v = group->findChild<VerificationOrthographe *>(QString(), Qt::FindDirectChildrenOnly))
        return v;
    return new VerificationOrthographe(group);
}

VerificationOrthographe *VerificationOrthographe::existante(TextViewGroup *group)
{
    return group ? group->findChild<VerificationOrthographe *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

VerificationOrthographe::VerificationOrthographe(TextViewGroup *group)
    : QObject(group), m_groupe(group)
{
    if (TextStorage *ts = group->textStorage())
        ts->addObserver(this);
}

VerificationOrthographe::~VerificationOrthographe()
{
    if (m_texte)
        m_texte->removeObserver(this);
}

Orthographe &VerificationOrthographe::orthographe() const
{
    // The dictionary is loaded only once something is painted on screen.
    if (!m_orthographe)
        m_orthographe = &Orthographe::partagee();
    return *m_orthographe;
}

void VerificationOrthographe::setOrthographe(Orthographe *orthographe)
{
    if (!orthographe || orthographe == m_orthographe)
        return;
    m_orthographe = orthographe;
    toutRevoir();
}

void VerificationOrthographe::observedTextStorageChanged(TextStorage *storage)
{
    m_texte = storage;
    m_aRevoir.clear();
    if (storage)
        ajouterARevoir(Range(0, storage->length()));
}

void VerificationOrthographe::textStorageEdited(TextStorage *storage, unsigned editMask, Range edited, int delta)
{
    if (storage != m_texte || !(editMask & MutableAttributedString::EditedCharacters))
        return;
    // Ranges after the edit move with the text; a range the edit touches is merged with it.
    const int ancienneFin = edited.location + edited.length - delta;
    std::vector<Range> suite;
    suite.reserve(m_aRevoir.size() + 1);
    Range touche = edited;
    for (const Range &r : m_aRevoir) {
        if (r.end() < edited.location)
            suite.push_back(r);
        else if (r.location > ancienneFin)
            suite.push_back(r.shifted(delta));
        else
            touche = touche.united(Range::fromBounds(std::min(r.location, edited.location),
                                                     std::max(edited.end(), r.end() + delta)));
    }
    m_aRevoir = std::move(suite);
    const int n = storage->length();
    // The words the edit touched, those on either side of it included (a word may have been
    // split or joined, a space typed after it or taken away): the rest of the paragraph is as it
    // was, its marks moved with the text. A keystroke checks the word it is in, not its whole
    // paragraph again.
    touche = Range::fromBounds(std::clamp(touche.location - 1, 0, n), std::clamp(touche.end() + 1, 0, n));
    ajouterARevoir(etendreAuxMots(touche));
    m_modifie = true;
}

void VerificationOrthographe::ajouterARevoir(Range r)
{
    if (r.isEmpty())
        return;
    std::vector<Range> suite;
    suite.reserve(m_aRevoir.size() + 1);
    bool place = false;
    for (const Range &x : m_aRevoir) {
        if (x.end() < r.location) {
            suite.push_back(x);
        } else if (x.location > r.end()) {
            if (!place) {
                suite.push_back(r);
                place = true;
            }
            suite.push_back(x);
        } else {
            r = r.united(x);
        }
    }
    if (!place)
        suite.push_back(r);
    m_aRevoir = std::move(suite);
}

void VerificationOrthographe::retirerARevoir(Range r)
{
    std::vector<Range> suite;
    suite.reserve(m_aRevoir.size() + 1);
    for (const Range &x : m_aRevoir) {
        if (!x.intersects(r)) {
            suite.push_back(x);
            continue;
        }
        if (x.location < r.location)
            suite.push_back(Range::fromBounds(x.location, r.location));
        if (x.end() > r.end())
            suite.push_back(Range::fromBounds(r.end(), x.end()));
    }
    m_aRevoir = std::move(suite);
}

bool VerificationOrthographe::aRevoirDans(Range r) const
{
    for (const Range &x : m_aRevoir)
        if (x.intersects(r))
            return true;
    return false;
}

int VerificationOrthographe::enAttente() const
{
    int n = 0;
    for (const Range &x : m_aRevoir)
        n += x.length;
    return n;
}

void VerificationOrthographe::vueDessinee(TextView *vue)
{
    if (!vue || vue->group() != m_groupe || !orthographe().disponible())
        return;
    if (!m_texte) {
        if (TextStorage *ts = m_groupe->textStorage())
            ts->addObserver(this);
        if (!m_texte)
            return;
    }
    if (!m_dessinees.contains(vue))
        m_dessinees.append(vue);
    if (!m_montrees.contains(vue))
        m_montrees.append(vue);
    if (m_prevu || m_aRevoir.empty())
        return;
    // Only a word left for the caret is waiting, and neither the text nor the caret moved.
    if (!m_modifie && m_groupe->selectedRange() == m_selectionPassee && m_passes > 0) {
        LayoutManager *lm = m_groupe->layoutManager();
        const Range r = lm ? lm->glyphRangeForTextContainer(vue->textContainer()) : Range();
        bool autre = false;
        for (const Range &x : m_aRevoir)
            if (x.intersects(r) && !m_reportes.contains(x))
                autre = true;
        if (!autre)
            return;
    }
    planifier();
}

void VerificationOrthographe::apresEdition()
{
    if (!m_groupe || !m_texte || m_aRevoir.empty())
        return;
    if (!m_modifie && m_groupe->selectedRange() == m_selectionPassee)
        return;
    // The columns painted on screen that a view still shows (in part).
    m_montrees.removeAll(QPointer<TextView>());
    bool une = false;
    for (const QPointer<TextView> &v : std::as_const(m_montrees)) {
        if (!v->isVisible() || !v->scene() || v->group() != m_groupe)
            continue;
        const QRectF cadre = v->sceneBoundingRect();
        for (QGraphicsView *g : v->scene()->views()) {
            if (!g->isVisible() || !g->mapToScene(g->viewport()->rect()).boundingRect().intersects(cadre))
                continue;
            if (!m_dessinees.contains(v))
                m_dessinees.append(v);
            une = true;
            break;
        }
    }
    if (une)
        verifier();
}

void VerificationOrthographe::oublierVue(TextView *vue)
{
    m_montrees.removeAll(vue);
    m_dessinees.removeAll(vue);
}

void VerificationOrthographe::planifier()
{
    if (m_prevu)
        return;
    m_prevu = true;
    QPointer<VerificationOrthographe> moi(this);
    QTimer::singleShot(0, this, [moi] {
        if (moi && moi->m_prevu)
            moi->verifier();
    });
}

Range VerificationOrthographe::etendreAuxMots(Range r) const
{
    const int n = m_texte->length();
    int a = std::clamp(r.location, 0, n), b = std::clamp(r.end(), a, n);
    const int aMin = std::max(0, a - ElargissementMax), bMax = std::min(n, b + ElargissementMax);
    // Only the characters within reach are read, not the whole text.
    const QString avant = m_texte->substring(Range::fromBounds(aMin, std::min(a + 1, n)));
    const int b0 = std::max(b - 1, 0);
    const QString apres = m_texte->substring(Range::fromBounds(b0, bMax));
    auto espaceAvant = [&](int i) { return avant.at(i - aMin).isSpace(); };
    auto espaceApres = [&](int i) { return apres.at(i - b0).isSpace(); };
    // Widened only where the range cuts a run of characters between spaces.
    while (a > aMin && a < n && !espaceAvant(a) && !espaceAvant(a - 1))
        --a;
    while (b < bMax && b > 0 && !espaceApres(b - 1) && !espaceApres(b))
        ++b;
    return Range::fromBounds(a, b);
}

void VerificationOrthographe::verifierPlage(Range r, int caret, QList<Range> &reportes)
{
    LayoutManager *lm = m_groupe->layoutManager();
    const QString texte = m_texte->substring(r);
    m_caracteres += r.length;
    lm->removeTemporaryAttribute(Attr::SpellingState, r);
    for (const Range &f : orthographe().fautes(texte)) {
        const Range abs = f.shifted(r.location);
        // The word being typed is judged once the caret leaves it.
        if (caret >= abs.location && caret <= abs.end()) {
            reportes.append(abs);
            continue;
        }
        lm->addTemporaryAttribute(Attr::SpellingState, qint64(SpellingState::Spelling), abs);
    }
}

void VerificationOrthographe::verifier()
{
    m_prevu = false;
    const QList<QPointer<TextView>> vues = std::exchange(m_dessinees, {});
    if (!m_groupe || !m_texte || !orthographe().disponible())
        return;
    LayoutManager *lm = m_groupe->layoutManager();
    if (!lm)
        return;
    ++m_passes;
    const Range sel = m_groupe->selectedRange();
    const int caret = sel.length == 0 && m_groupe->hasFocus() ? sel.location : -1;
    QList<Range> reportes;
    // What was checked, by view: only the lines of those words are painted again (their marks
    // may have come or gone), not the whole columns.
    QList<std::pair<QPointer<TextView>, Range>> verifiees;
    for (const QPointer<TextView> &v : vues) {
        if (!v || v->group() != m_groupe || m_aRevoir.empty())
            continue;
        const Range montre = lm->glyphRangeForTextContainer(v->textContainer());
        if (montre.isEmpty())
            continue;
        QList<Range> plages;
        for (const Range &x : m_aRevoir) {
            const Range i = x.intersection(montre);
            if (!i.isEmpty())
                plages.append(etendreAuxMots(i));
        }
        for (const Range &p : std::as_const(plages)) {
            verifierPlage(p, caret, reportes);
            retirerARevoir(p);
            verifiees.append({v, p});
        }
    }
    for (const Range &r : std::as_const(reportes))
        ajouterARevoir(r);
    m_reportes = reportes;
    m_selectionPassee = sel;
    m_modifie = false;
    for (const auto &[v, p] : std::as_const(verifiees)) {
        if (!v)
            continue;
        QRectF lignes;
        for (const QRectF &r : lm->selectionRectsForCharacterRange(p, v->textContainer()))
            lignes = lignes.united(r);
        const QRectF b = v->boundingRect();
        // The wave hangs under the baseline, within the line's descent; a little more for safety.
        if (lignes.isEmpty())
            v->update();
        else
            v->update(QRectF(b.left(), lignes.top() - 2, b.width(), lignes.height() + 6));
    }
}

void VerificationOrthographe::toutRevoir()
{
    if (!m_texte)
        return;
    m_aRevoir.clear();
    ajouterARevoir(Range(0, m_texte->length()));
    m_modifie = true;
    if (m_groupe)
        m_groupe->updateViews();
}

void VerificationOrthographe::effacer(Range r, bool revoir)
{
    if (!m_texte || !m_groupe || !m_groupe->layoutManager())
        return;
    const int n = m_texte->length();
    r = Range::fromBounds(std::clamp(r.location, 0, n), std::clamp(r.end(), 0, n));
    m_groupe->layoutManager()->removeTemporaryAttribute(Attr::SpellingState, r);
    if (revoir)
        ajouterARevoir(r);
    m_modifie = true;
    m_groupe->updateViews();
}

std::optional<Range> VerificationOrthographe::fauteA(int index) const
{
    if (!m_groupe || !m_texte || !m_groupe->layoutManager())
        return std::nullopt;
    LayoutManager *lm = m_groupe->layoutManager();
    const int n = m_texte->length();
    if (index < 0 || index > n)
        return std::nullopt;
    // The word around the character, as the checker cut it; marked when its first character is.
    const Range autour = etendreAuxMots(Range(index, 0));
    for (const Range &m : Orthographe::mots(m_texte->substring(autour))) {
        const Range mot = m.shifted(autour.location);
        if (index < mot.location || index > mot.end())
            continue;
        if (lm->temporaryAttributes(mot.location).value(Attr::SpellingState).toInt(0) & SpellingState::Spelling)
            return mot;
    }
    return std::nullopt;
}
