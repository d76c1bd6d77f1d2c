/*
 * Draws and runs a small find and replace panel over the view of the laid-out text. Typing, Enter
 * and the arrow buttons end up in chercherDepuis(), which finds a match and hands it to montrer()
 * to select, scroll to and count. No current match is stored: each action reads the selection
 * again from the first zone and tests it with estOccurrence(). Offsets count characters in the
 * whole manuscript string, whichever column shows them. Replacements go through
 * ZoneTexte::remplacerTexte(), after which the matches are computed again.
 */
#include "app/layout/BarreRecherche.h"

#include "app/layout/Manuscrit.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UndoManager.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace {

// Gap in pixels between the bar and the host's edges; placer() takes it twice from the width so
// both sides keep it.
constexpr int Marge = 8;

}  // namespace

// These two labels name the edits: remplacer() passes the first to remplacerTexte(),
// toutRemplacer() opens its Edition with the second.
QString BarreRecherche::actionRemplacer() { return QStringLiteral("Remplacer"); }
QString BarreRecherche::actionToutRemplacer() { return QStringLiteral("Tout remplacer"); }

// The bar is a Qt child of hote, which therefore deletes it. Both pointers are held as QPointer
// and become null if their object dies first, hence the null tests in the methods below.
BarreRecherche::BarreRecherche(VueFeuilles *feuilles, QWidget *hote)
    : QWidget(hote), m_feuilles(feuilles), m_hote(hote)
{
    setObjectName(QStringLiteral("barreRecherche"));
    // paintEvent() draws a rounded shape; with Qt's own background filling off, the corners
    // outside that shape let the host show through.
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);

    m_champ = new QLineEdit(this);
    m_champ->setPlaceholderText(QStringLiteral("Rechercher"));
    m_champ->setClearButtonEnabled(true);
    m_champ->setMinimumWidth(180);
    m_etat = new QLabel(this);
    m_etat->setMinimumWidth(90);
    m_precedent = new QToolButton(this);
    m_precedent->setText(QStringLiteral("‹"));
    m_precedent->setToolTip(QStringLiteral("Précédent (Maj+Entrée)"));
    m_suivant = new QToolButton(this);
    m_suivant->setText(QStringLiteral("›"));
    m_suivant->setToolTip(QStringLiteral("Suivant (Entrée)"));
    m_fermer = new QToolButton(this);
    m_fermer->setText(QStringLiteral("×"));
    m_fermer->setToolTip(QStringLiteral("Fermer (Échap)"));
    m_champRemplacement = new QLineEdit(this);
    m_champRemplacement->setPlaceholderText(QStringLiteral("Remplacer par"));
    m_remplacer = new QPushButton(QStringLiteral("Remplacer"), this);
    m_toutRemplacer = new QPushButton(QStringLiteral("Tout remplacer"), this);
    // Buttons that refuse focus leave the cursor in the field when clicked, so typing, Enter and
    // Escape keep working there.
    for (QWidget *w : {static_cast<QWidget *>(m_precedent), static_cast<QWidget *>(m_suivant),
                       static_cast<QWidget *>(m_fermer), static_cast<QWidget *>(m_remplacer),
                       static_cast<QWidget *>(m_toutRemplacer)})
        w->setFocusPolicy(Qt::NoFocus);

    auto *grille = new QGridLayout(this);
    grille->setContentsMargins(10, 8, 10, 8);
    grille->setHorizontalSpacing(6);
    grille->setVerticalSpacing(6);
    grille->addWidget(m_champ, 0, 0);
    grille->addWidget(m_etat, 0, 1);
    grille->addWidget(m_precedent, 0, 2);
    grille->addWidget(m_suivant, 0, 3);
    grille->addWidget(m_fermer, 0, 4);
    grille->addWidget(m_champRemplacement, 1, 0);
    auto *boutons = new QHBoxLayout;
    boutons->setSpacing(6);
    boutons->addWidget(m_remplacer);
    boutons->addWidget(m_toutRemplacer);
    // Spans columns 1 to 4, so the two replace buttons sit under the state label and the three
    // small buttons while both fields share column 0.
    grille->addLayout(boutons, 1, 1, 1, 4);

    // textEdited fires for the user's typing but not for setText(), so ouvrir() can fill the field
    // without moving the selection. The search includes the selection's start: with "ma" selected
    // at 40, typing "man" tests 40 again before moving on.
    connect(m_champ, &QLineEdit::textEdited, this, [this] {
        // Incremental: the match grows from where the current one starts.
        const Range sel = m_feuilles && !m_feuilles->zones().isEmpty() ? m_feuilles->zones().first()->selectedRange()
                                                                           : Range(0, 0);
        if (!chercherDepuis(sel.location, true, true))
            actualiserEtat();
    });
    connect(m_precedent, &QToolButton::clicked, this, [this] { precedent(); });
    connect(m_suivant, &QToolButton::clicked, this, [this] { suivant(); });
    connect(m_fermer, &QToolButton::clicked, this, [this] { fermer(); });
    connect(m_remplacer, &QPushButton::clicked, this, [this] { remplacer(); });
    connect(m_toutRemplacer, &QPushButton::clicked, this, [this] { toutRemplacer(); });
    m_champ->installEventFilter(this);
    m_champRemplacement->installEventFilter(this);

    // Ctrl+F belongs to the window's "Rechercher…" command, which calls ouvrir().
    if (hote) {
        // The filter lets the bar follow the host's size without the host knowing about it.
        hote->installEventFilter(this);
        if (auto *pages = qobject_cast<PageScrollView *>(hote))
            connect(pages, &PageScrollView::rulerVisibilityChanged, this, [this] {
                if (m_placementAuto)
                    placer();
            });
    }
    // An explicit hide() keeps the bar closed when the host is shown; otherwise Qt would show the
    // child along with it.
    hide();
}

BarreRecherche::~BarreRecherche() = default;

// ---- showing --------------------------------------------------------------------------------------

void BarreRecherche::ouvrir()
{
    if (m_feuilles && !m_feuilles->zones().isEmpty()) {
        ZoneTexte *z = m_feuilles->zones().first();
        const Range sel = z->selectedRange();
        // The selection becomes the search only if it holds 1 to 200 characters and no line or
        // paragraph break, U+2028 and U+2029 included. Otherwise the previous search text stays.
        if (sel.length > 0 && sel.length <= 200) {
            const QString texte = m_feuilles->manuscrit().texte().string().mid(sel.location, sel.length);
            bool uneLigne = true;
            for (QChar c : texte)
                if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0x2029 || c.unicode() == 0x2028)
                    uneLigne = false;
            if (uneLigne)
                m_champ->setText(texte);
        }
    }
    if (m_placementAuto)
        placer();
    show();
    raise();
    m_champ->setFocus(Qt::ShortcutFocusReason);
    m_champ->selectAll();
    const Range sel = m_feuilles && !m_feuilles->zones().isEmpty() ? m_feuilles->zones().first()->selectedRange() : Range();
    // If the selection is already a match, its rank appears at once; otherwise only the number of
    // matches does.
    actualiserEtat(estOccurrence(sel) ? std::optional<Range>(sel) : std::nullopt);
}

void BarreRecherche::fermer()
{
    // A second call does nothing, so fermee is emitted once per closing.
    if (!isVisible())
        return;
    hide();
    if (m_feuilles && !m_feuilles->zones().isEmpty()) {
        const Range sel = m_feuilles->zones().first()->selectedRange();
        if (ZoneTexte *z = m_feuilles->zoneDuCaractere(sel.location)) {
            // Focus is given back in two stages: first the widget focus to a visible view of the
            // scene, then the text focus to the zone inside it. A scene may have several views, so
            // only those tied to this host or containing the bar are taken.
            if (z->scene())
                for (QGraphicsView *v : z->scene()->views())
                    if (v->isVisible() && (v == m_hote || (m_hote && m_hote->isAncestorOf(v)) || v->isAncestorOf(this)))
                        v->setFocus(Qt::OtherFocusReason);
            z->makeFirstResponder();
        }
    }
    emit fermee();
}

// Turning it off leaves the bar where it is; from then on only explicit calls to placer() or the
// host move it.
void BarreRecherche::setPlacementAutomatique(bool automatique)
{
    m_placementAuto = automatique;
    if (automatique)
        placer();
}

void BarreRecherche::placer()
{
    if (!m_hote)
        return;
    QRect zone = m_hote->rect();
    // The viewport's geometry leaves out the scroll bars, so the bar doesn't cover them.
    if (auto *defilement = qobject_cast<QAbstractScrollArea *>(m_hote.data()))
        zone = defilement->viewport()->geometry();
    // QRect::bottom() is the last row inside the ruler, so the first free row is one further down.
    if (auto *pages = qobject_cast<PageScrollView *>(m_hote.data()); pages && pages->isRulerVisible() && pages->ruler())
        zone.setTop(std::max(zone.top(), pages->ruler()->geometry().bottom() + 1));
    adjustSize();
    // The width is capped at the zone less both margins, but never below 200: an 800 wide zone
    // allows 784, while a 150 wide one still allows 200 and the bar may then overflow.
    const QSize taille = sizeHint().boundedTo(QSize(std::max(200, zone.width() - 2 * Marge), 10000));
    resize(taille);
    // QRect::right() is the last column inside, hence the + 1. With a zone from 0 to 799 and a bar
    // 300 wide, x is 492; the bar ends at column 791 and 8 columns stay free.
    move(zone.right() - Marge - taille.width() + 1, zone.top() + Marge);
}

void BarreRecherche::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forme;
    // The half pixel inset centres the 1 pixel border on whole pixels, keeping it sharp and inside
    // the widget.
    forme.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The window's colours, light or dark as the window is.
    p.fillPath(forme, palette().color(QPalette::Window));
    QColor bord = palette().color(QPalette::WindowText);
    bord.setAlpha(60);
    p.setPen(QPen(bord, 1));
    p.drawPath(forme);
}

// ---- keys ---------------------------------------------------------------------------------------------

bool BarreRecherche::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden bar is not moved, since ouvrir() places it before showing it. Returning false lets
    // the host handle its own event as usual.
    if (watched == m_hote && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        if (m_placementAuto && isVisible())
            placer();
        return false;
    }
    if ((watched == m_champ || watched == m_champRemplacement) && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Escape) {
            fermer();
            return true;
        }
        // Shift only matters in the search field; in the replacement field Enter replaces either
        // way. Returning true stops the key from reaching the field or the widgets around it.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == m_champRemplacement)
                remplacer();
            else if (k->modifiers() & Qt::ShiftModifier)
                precedent();
            else
                suivant();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Covers Escape when the bar itself has the focus; the fields' keys are caught earlier by
// eventFilter().
void BarreRecherche::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        fermer();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- searching --------------------------------------------------------------------------------------

QString BarreRecherche::recherche() const { return m_champ->text(); }

void BarreRecherche::setRecherche(const QString &texte)
{
    m_champ->setText(texte);
    // setText() doesn't emit textEdited, so it is emitted by hand to run the same search as
    // typing.
    emit m_champ->textEdited(texte);
}

QString BarreRecherche::remplacement() const { return m_champRemplacement->text(); }
void BarreRecherche::setRemplacement(const QString &texte) { m_champRemplacement->setText(texte); }

QString BarreRecherche::etat() const { return m_etat->text(); }

// Matches don't overlap, because each search resumes after the previous match: "aa" in "aaaa"
// gives 0 and 2. The early return for an empty search is essential, as an empty string matches
// everywhere and the loop would never advance.
QList<Range> BarreRecherche::occurrences() const
{
    QList<Range> r;
    const QString q = m_champ->text();
    if (!m_feuilles || q.isEmpty())
        return r;
    const QString &s = m_feuilles->manuscrit().texte().string();
    for (qsizetype i = s.indexOf(q, 0, Qt::CaseInsensitive); i >= 0; i = s.indexOf(q, i + q.size(), Qt::CaseInsensitive))
        r.append(Range(int(i), int(q.size())));
    return r;
}

// True when the range covers exactly the searched text, ignoring case. The length and end are
// checked before the text is read, so a bare caret or a range past the end is refused.
bool BarreRecherche::estOccurrence(Range r) const
{
    const QString q = m_champ->text();
    if (!m_feuilles || q.isEmpty() || r.length != q.size() || r.end() > m_feuilles->manuscrit().texte().length())
        return false;
    return QStringView(m_feuilles->manuscrit().texte().string()).mid(r.location, r.length).compare(q, Qt::CaseInsensitive) == 0;
}

// Looks for one match from depuis in the given direction, then once more from the other end of the
// text. inclure decides whether a forward match may start at depuis itself; the backward search
// ignores it and always starts before depuis.
bool BarreRecherche::chercherDepuis(int depuis, bool enAvant, bool inclure)
{
    const QString q = m_champ->text();
    if (!m_feuilles || q.isEmpty()) {
        actualiserEtat();
        return false;
    }
    const QString &s = m_feuilles->manuscrit().texte().string();
    qsizetype i = -1;
    if (enAvant) {
        // The clamp keeps the start within the text, whatever offset the caller gives.
        const qsizetype de = std::clamp<qsizetype>(inclure ? depuis : depuis + 1, 0, s.size());
        i = s.indexOf(q, de, Qt::CaseInsensitive);
        if (i < 0)
            i = s.indexOf(q, 0, Qt::CaseInsensitive);
    } else {
        // From a selection at 10, the match must start at 9 or before. From 0 this gives -1, which
        // lastIndexOf() would read as the last character, so that case is left to the wrapping
        // search below.
        const qsizetype de = depuis - 1;
        i = de >= 0 ? s.lastIndexOf(q, de, Qt::CaseInsensitive) : -1;
        if (i < 0)
            i = s.lastIndexOf(q, -1, Qt::CaseInsensitive);
    }
    if (i < 0) {
        actualiserEtat();
        return false;
    }
    montrer(Range(int(i), int(q.size())));
    return true;
}

void BarreRecherche::montrer(Range r)
{
    if (!m_feuilles)
        return;
    ZoneTexte *z = m_feuilles->zoneDuCaractere(r.location);
    if (!z)
        return;
    // The zone is asked for by character because the match may lie in another column than the
    // first.
    z->setSelectedRange(r);
    z->scrollRangeToVisible(r);
    actualiserEtat(r);
}

bool BarreRecherche::suivant()
{
    if (!m_feuilles || m_feuilles->zones().isEmpty())
        return false;
    const Range sel = m_feuilles->zones().first()->selectedRange();
    // A selected match is skipped by searching from one character after its start. Otherwise the -
    // 1 cancels the + 1 in chercherDepuis(): a caret at 10 passes 9 and the search starts at 10,
    // so a match right at the caret is found.
    return chercherDepuis(estOccurrence(sel) ? sel.location : sel.location - 1, true, false);
}

bool BarreRecherche::precedent()
{
    if (!m_feuilles || m_feuilles->zones().isEmpty())
        return false;
    const Range sel = m_feuilles->zones().first()->selectedRange();
    return chercherDepuis(sel.location, false, false);
}

// Refreshes the label, the field's colour and the replace buttons together, scanning the whole
// text again, so it must run after a change of search, selection or text. courante is the match to
// rank, if there is one.
void BarreRecherche::actualiserEtat(std::optional<Range> courante)
{
    const QString q = m_champ->text();
    QPalette pal = m_champ->palette();
    if (q.isEmpty()) {
        m_etat->clear();
        pal.setColor(QPalette::Base, palette().color(QPalette::Base));
    } else {
        const QList<Range> toutes = occurrences();
        if (toutes.isEmpty()) {
            m_etat->setText(QStringLiteral("Aucun résultat"));
            // A pale red field, or a deep red one on dark surroundings.
            const bool sombre = palette().color(QPalette::Window).lightnessF() < 0.5;
            pal.setColor(QPalette::Base, sombre ? QColor(0x5C, 0x2A, 0x2E) : QColor(255, 228, 228));
        } else {
            // The rank is the position in the list plus one: the second of five gives "2 sur 5". A
            // range that isn't in the list gives -1 and only the total is shown.
            const int rang = courante ? int(toutes.indexOf(*courante)) : -1;
            m_etat->setText(rang >= 0 ? QStringLiteral("%1 sur %2").arg(rang + 1).arg(toutes.size())
                                      : (toutes.size() == 1 ? QStringLiteral("1 résultat")
                                                            : QStringLiteral("%1 résultats").arg(toutes.size())));
            pal.setColor(QPalette::Base, palette().color(QPalette::Base));
        }
    }
    m_champ->setPalette(pal);
    const bool modifiable = m_feuilles && !m_feuilles->zones().isEmpty() && m_feuilles->zones().first()->isEditable();
    m_remplacer->setEnabled(modifiable && !q.isEmpty());
    m_toutRemplacer->setEnabled(modifiable && !q.isEmpty());
}

// ---- replacing --------------------------------------------------------------------------------------

bool BarreRecherche::remplacer()
{
    if (!m_feuilles || m_feuilles->zones().isEmpty())
        return false;
    ZoneTexte *z = m_feuilles->zones().first();
    const Range sel = z->selectedRange();
    // When the selection isn't a match, this call only moves to the next one and changes nothing,
    // so the user sees what a second press will replace.
    if (!estOccurrence(sel))
        return suivant();
    const QString par = m_champRemplacement->text();
    // Through the column's rule for content: tracked while changes are tracked.
    const std::optional<int> fin = z->remplacerTexte(sel, par, actionRemplacer());
    if (!fin)
        return false;
    z->setSelectedRange(Range(*fin, 0));
    // Resuming at the position returned by remplacerTexte() rather than at the old start keeps the
    // forward search from going back over the replaced passage; a match starting exactly there is
    // still found. The result is true even when no further match exists.
    if (!chercherDepuis(*fin, true, true))
        actualiserEtat();
    return true;
}

int BarreRecherche::toutRemplacer()
{
    if (!m_feuilles || m_feuilles->zones().isEmpty())
        return 0;
    // The list is taken before any edit, so matches created by the replacements themselves are not
    // replaced in turn.
    const QList<Range> toutes = occurrences();
    if (toutes.isEmpty()) {
        actualiserEtat();
        return 0;
    }
    ZoneTexte *z = m_feuilles->zones().first();
    const QString par = m_champRemplacement->text();
    int n = 0;
    {
        // One undo step, one transaction.
        Manuscrit::Edition etape(m_feuilles->manuscrit(), actionToutRemplacer());
        // From the last match back, so that the earlier ranges stay where they are.
        for (qsizetype k = toutes.size() - 1; k >= 0; --k)
            if (z->remplacerTexte(toutes[k], par, QString()))
                ++n;
    }
    // Nothing before the first match has changed, so its old location is still valid for the
    // caret.
    z->setSelectedRange(Range(toutes.first().location, 0));
    actualiserEtat();
    // Must follow actualiserEtat(), which writes its own text in the label. n counts only the
    // replacements that remplacerTexte() accepted, so it can be lower than the number of matches.
    m_etat->setText(n == 1 ? QStringLiteral("1 remplacement") : QStringLiteral("%1 remplacements").arg(n));
    return n;
}
