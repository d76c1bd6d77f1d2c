// kit-gallery OUTDIR: renders the UI kit and theme, light and dark, as PNG files.
#include "app/theme/ControlesTheme.h"
#include "app/theme/Theme.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/Mascot.h"
#include "kit/BramwelUI/Notices.h"
#include "kit/BramwelUI/Pickers.h"
#include "kit/BramwelUI/TabBars.h"
#include "kit/BramwelZephane/BarreOngletsZephane.h"
#include "kit/BramwelZephane/Ciel.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>

using namespace BramwelUI;

namespace {

// Puts a widget in its hovered look without a pointer: the enter event goes straight to the
// widget, at a point 3 pixels inside it. No leave event follows, so nothing here ends the hover
// before the picture.
void hover(QWidget *w)
{
    // sendEvent delivers before it returns, so the event can live on the stack; postEvent would
    // need one made with new.
    QEnterEvent e(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(w, &e);
}

// The label starts without a parent; it gets one when its layout belongs to a widget, as in row()
// and mascots().
QLabel *caption(const QString &text)
{
    auto *l = new QLabel(text);
    l->setFont(quenzelText(11, 400));
    return l;
}

// A row: a caption then widgets.
QWidget *row(const QString &title, const QList<QWidget *> &widgets)
{
    // Laying the widgets out in w makes them its children, so callers can pass freshly made ones
    // and keep no pointer.
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto *c = caption(title);
    // A fixed caption width makes the samples of all rows start at the same x, whatever the length
    // of the title.
    c->setFixedWidth(150);
    l->addWidget(c);
    // Centring vertically also keeps a small button at its own height when a taller neighbour sets
    // the height of the row.
    for (QWidget *x : widgets) l->addWidget(x, 0, Qt::AlignVCenter);
    // The stretch takes the width left over, which would otherwise be shared out among the
    // samples.
    l->addStretch(1);
    return w;
}

// Takes a finished page through theme, layout and a wait for animations, then writes one picture
// of it. A file that cannot be written is printed as FAILED and returned as false, so the caller
// can go on with the other pages.
bool save(QWidget *page, bool dark, const QString &dir, const QString &name)
{
    // The page builders take no theme argument: light or dark is given here, to a page already
    // built and before it is shown.
    quenzelWindow(page, 13, dark);
    // Has to be set before show(): the page then gets the layout and polish of a shown window, yet
    // none appears, even when QT_QPA_PLATFORM names a real display.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    page->adjustSize();
    // adjustSize keeps a window within the screen; the page takes all it asks for.
    page->resize(page->size().expandedTo(page->sizeHint()));
    // Let the short fades (hover fills, focus borders) end before the picture.
    QElapsedTimer settle;
    // Animations advance through the event loop, so a plain sleep would leave them at their first
    // frame. The loop keeps handling events for 250 ms, at most 20 ms a turn; a fade longer than
    // that would be caught midway.
    settle.start();
    while (settle.elapsed() < 250) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The page "controls" in the folder "out" gives out/controls-light.png, then
    // out/controls-dark.png.
    const QString path = dir + QLatin1Char('/') + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    // grab() paints the page with its children into a pixmap; save() picks the PNG format from the
    // file suffix and returns false when the file cannot be written.
    const bool ok = page->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Builds the page of buttons, pickers, cards and fields. Nobody can click in a picture, so states
// such as pressed, hovered, checked or focused are forced while building. The page has no parent,
// which lets save() show it as a window.
QWidget *controls()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(14);

    // Held down by setDown, with no mouse event, so it is still pressed when the picture is taken.
    auto *pressed = new PillButton(QStringLiteral("Pressé"));
    pressed->setDown(true);
    pressed->setPressScale(0.93);
    auto *disabled = new PillButton(QStringLiteral("Inactif"));
    disabled->setEnabled(false);
    // Made here but laid out in the next row, "soft / ghost". A sample that is put in no row does
    // not reach the picture.
    auto *iconPill = new PillButton(QStringLiteral("Nouveau"), ButtonStyle::pillSoft());
    iconPill->setSymbol(QStringLiteral("square.and.pencil"));
    v->addWidget(row(QStringLiteral("pill"), {new PillButton(QStringLiteral("Enregistrer")), pressed, disabled,
                                               new PillButton(QStringLiteral("Grand bouton"), ButtonStyle::pillLarge())}));
    auto *softDanger = new PillButton(QStringLiteral("Supprimer"), ButtonStyle::pillSoft());
    softDanger->setDestructive(true);
    auto *ghostDanger = new PillButton(QStringLiteral("Supprimer"), ButtonStyle::pillGhost());
    ghostDanger->setDestructive(true);
    v->addWidget(row(QStringLiteral("soft / ghost"), {new PillButton(QStringLiteral("Annuler"), ButtonStyle::pillSoft()),
                                                      softDanger, iconPill,
                                                      new PillButton(QStringLiteral("Plus tard"), ButtonStyle::pillGhost()),
                                                      ghostDanger}));
    auto *pastel = new QuenzelCard(Color::creamCard(), 12);
    // setContent is given a single widget, so the two buttons share a plain holder. Its zero
    // margins add no space around them.
    auto *pastelRow = new QWidget;
    auto *pr = new QHBoxLayout(pastelRow);
    pr->setContentsMargins(0, 0, 0, 0);
    pr->addWidget(new PillButton(QStringLiteral("Sur pastel"), ButtonStyle::pillOnPastel()));
    pr->addWidget(new PillButton(QStringLiteral("Contour"), ButtonStyle::pillGhostOnPastel()));
    pastel->setContent(pastelRow);
    v->addWidget(row(QStringLiteral("on pastel, card"), {pastel}));

    auto *hovered = new IconButton(QStringLiteral("trash"), QStringLiteral("Supprimer"));
    hover(hovered);
    auto *down = new IconButton(QStringLiteral("doc.text"), QStringLiteral("Mise en page"));
    down->setDown(true);
    auto *iconOff = new IconButton(QStringLiteral("sidebar.right"), QStringLiteral("Colonne"));
    iconOff->setEnabled(false);
    auto *toggleOn = new ToolToggle(QStringLiteral("bold"), QStringLiteral("Gras"));
    toggleOn->setChecked(true);
    v->addWidget(row(QStringLiteral("icon, toggles"),
                     {new IconButton(QStringLiteral("text.bubble"), QStringLiteral("Commentaire")),
                      new IconButton(QStringLiteral("xmark.circle"), QStringLiteral("Fermer"), ButtonStyle::iconMuted()),
                      new IconButton(QStringLiteral("trash"), QStringLiteral("Supprimer"), ButtonStyle::iconDanger()),
                      hovered, down, iconOff, toggleOn, new ToolToggle(QStringLiteral("italic"), QStringLiteral("Italique"))}));
    auto *tile = new TileButton(QStringLiteral("Tuile"));
    tile->setMinimumWidth(200);
    // The same three choices are built at 320 and at 140 pixels wide, to show the control with
    // ample room and with little.
    auto *segWide = new SegmentedRow(QStringLiteral("Alignement"),
                                     {QStringLiteral("Gauche"), QStringLiteral("Centré"), QStringLiteral("Droite")}, 1);
    segWide->setFixedWidth(320);
    auto *segNarrow = new SegmentedRow(QStringLiteral("Alignement (étroit)"),
                                       {QStringLiteral("Gauche"), QStringLiteral("Centré"), QStringLiteral("Droite")}, 1);
    segNarrow->setFixedWidth(140);
    v->addWidget(row(QStringLiteral("tile, pickers"), {tile, segWide, segNarrow}));

    // Theme module.
    auto *piluleDanger = new BoutonPilule(QStringLiteral("Supprimer"), false);
    piluleDanger->setDestructive(true);
    auto *piluleOff = new BoutonPilule(QStringLiteral("Inactif"));
    piluleOff->setEnabled(false);
    auto *piluleIcone = new BoutonPilule(QStringLiteral("Les 24 modèles"), false, 32);
    piluleIcone->setSymbol(QStringLiteral("square.grid.2x2"));
    v->addWidget(row(QStringLiteral("BoutonPilule"), {new BoutonPilule(QStringLiteral("Nouveau document")),
                                                     new BoutonPilule(QStringLiteral("Ouvrir…"), false), piluleDanger,
                                                     piluleOff, piluleIcone}));
    auto *carte = new CarteZephane(20);
    // The card is given no content here, so its size is set by hand.
    carte->setFixedSize(140, 60);
    auto *badge = new PastilleCiel(new QLabel(QStringLiteral("Document")));
    auto *encadre = new EncadreZephane(cielMatin(), new TitreEncadre(QStringLiteral("Bonjour"), 34), 90);
    encadre->setFixedWidth(300);
    v->addWidget(row(QStringLiteral("carte, pastille, encadré"), {carte, badge, encadre}));

    // App's themed controls.
    QList<QWidget *> familles;
    // Indexed by family number, while the loop below runs to nombreFamilles rather than to the
    // length of this list. It must hold at least that many names: a seventh family needs a seventh
    // name.
    const char *icones[] = {"envelope.open", "checkmark.seal", "list.clipboard", "fork-knife", "party.popper", "pencil-square"};
    // The last argument tells two kinds of icon name apart by the dot: "envelope.open" has one and
    // passes false, "fork-knife" has none and passes true.
    for (int i = 0; i < nombreFamilles; ++i)
        familles << new PastilleFamille(QString::fromLatin1(icones[i]), couleurFamille(i), 34,
                                        !QString::fromLatin1(icones[i]).contains(QLatin1Char('.')));
    v->addWidget(row(QStringLiteral("PastilleFamille"), familles));
    auto *choix = new ChoixPilule({{1, QStringLiteral("Texte")}, {2, QStringLiteral("Tableau")}, {3, QStringLiteral("Image")}},
                                  2, Zephane::nuage());
    choix->setFixedWidth(300);
    auto *bascule = new BasculeZephane(QStringLiteral("bold"), QStringLiteral("Gras"));
    bascule->setChecked(true);
    auto *basculeSurvol = new BasculeZephane(QStringLiteral("underline"), QStringLiteral("Souligné"));
    hover(basculeSurvol);
    v->addWidget(row(QStringLiteral("ChoixPilule, BasculeZephane"),
                     {choix, bascule, new BasculeZephane(QStringLiteral("italic"), QStringLiteral("Italique")), basculeSurvol}));
    auto *ligneSurvol = new PiluleLigne(QStringLiteral("Survolée"));
    hover(ligneSurvol);
    auto *ligneDanger = new PiluleLigne(QStringLiteral("Supprimer l'objet"));
    ligneDanger->setDestructive(true);
    ligneDanger->setSymbol(QStringLiteral("trash"));
    // The label states the look to check in the picture: two lines, then a cut. The 220 pixel
    // width set below is what forces it to wrap, so keep the text well longer than one such line.
    auto *ligneLongue = new PiluleLigne(QStringLiteral("Un libellé bien trop long qui passe sur deux lignes et se coupe ensuite "
                                                       "sans jamais prendre une troisième ligne"), true);
    ligneLongue->setFixedWidth(220);
    v->addWidget(row(QStringLiteral("PiluleLigne"), {new PiluleLigne(QStringLiteral("Ligne")), ligneSurvol, ligneDanger, ligneLongue}));
    auto *rubrique = new QWidget;
    auto *rl = new QVBoxLayout(rubrique);
    rl->addWidget(new TitreCarte(QStringLiteral("Section"), 16));
    rl->addWidget(new QLabel(QStringLiteral("Contenu de la rubrique")));
    carteRubrique(rubrique, 16);
    rubrique->setFixedWidth(260);
    // One hint has a shortcut and the next has none, so both forms are in the picture. They stand
    // in the row like ordinary widgets, with no pointer resting on a control.
    auto *bubble = new HintBubble(QStringLiteral("Gras"), QStringLiteral("Met le texte sélectionné en gras."), QStringLiteral("Ctrl+B"));
    auto *bubble2 = new HintBubble(QStringLiteral("Mise en page"), QStringLiteral("Format du papier (A4, Lettre, A5), orientation et marges."));
    v->addWidget(row(QStringLiteral("carteRubrique, hints"), {rubrique, bubble, bubble2}));

    auto *focused = new QuenzelField(new QLineEdit(QStringLiteral("Nom du bloc")));
    focused->setFixedWidth(200);
    QEvent fin(QEvent::FocusIn);
    // Real keyboard focus needs an active window and belongs to one widget at a time; the page is
    // not even shown yet. Sending the event to the inner line edit runs its focus handling without
    // that, though hasFocus() stays false.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(focused->editor(), &focusIn);
    auto *plain = new QuenzelField(new QLineEdit(QStringLiteral("Auteur")));
    plain->setFixedWidth(200);
    v->addWidget(row(QStringLiteral("champs"), {plain, focused}));
    return page;
}

// Builds a grid of mascots: seven live widgets on top, seven still frames of a jump below. Both
// lines count their columns from 0, so they line up.
QWidget *mascots()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    g->setContentsMargins(24, 24, 24, 24);
    g->setSpacing(16);
    int col = 0;
    auto add = [&](Bulle *b, const QString &name, int r) {
        // Fixed at its hint, so a wide caption in the same column cannot stretch the mascot.
        b->setFixedSize(b->sizeHint());
        g->addWidget(b, r * 2, col, Qt::AlignCenter);
        g->addWidget(caption(name), r * 2 + 1, col, Qt::AlignCenter);
        ++col;
    };
    auto *normal = new Bulle(72, 0, 0, false, MascotBody::round(), QPointF(0.3, 0));
    add(normal, QStringLiteral("normal"), 0);
    auto *blink = new Bulle(72, 0, 0, false, MascotBody::round(), QPointF(0.3, 0));
    blink->setBlink(true);
    add(blink, QStringLiteral("blink"), 0);
    auto *happy = new Bulle(72, 0, 0, false, MascotBody::round(), QPointF(0, 0));
    happy->setMood(Bulle::Mood::happy);
    add(happy, QStringLiteral("happy"), 0);
    auto *love = new Bulle(72, 0, 0, false, MascotBody::round(), QPointF(0, 0));
    love->setMood(Bulle::Mood::love);
    add(love, QStringLiteral("love"), 0);
    auto *left = new Bulle(72, 0, 0, false, MascotBody::round(), QPointF(-1, -0.3));
    add(left, QStringLiteral("gaze (-1, -0.3)"), 0);
    auto *sky = new Bulle(72, 0, 0, false, MascotBody::round(), QPointF(0.8, 0.3), cielBulle());
    add(sky, QStringLiteral("ciel"), 0);
    // A body shaped like a page. The corner radius is 12% of the width on both axes, so corners
    // stay circular on a rectangle that is not square: 100 wide gives 12. The ratio is written 8.0
    // / 11 because 8 / 11 in integers is 0.
    MascotBody page8_11{[](const QRectF &r) {
                            QPainterPath p;
                            p.addRoundedRect(r, r.width() * 0.12, r.width() * 0.12);
                            return p;
                        },
                        8.0 / 11, MascotBody::SuiteEyes::width, MascotBody::SuiteEyes::height,
                        MascotBody::SuiteEyes::gap, -0.08, 0};
    auto *home = new Bulle(112, 0, 0, false, page8_11, QPointF(0.3, 0), cielBulle());
    add(home, QStringLiteral("page 112 pt"), 0);
    // Jump poses, painted into images.
    col = 0;
    // Times in seconds, as the captions say. Seven of them match the seven mascots above; another
    // value adds a column.
    for (double t : {0.05, 0.1, 0.2, 0.34, 0.5, 0.6, 0.9}) {
        auto *label = new QLabel;
        // This mascot is never shown: it lives for one turn of the loop and serves to paint a
        // chosen pose, so no animation has to be timed.
        Bulle b(72, 0, 0, false, MascotBody::round(), QPointF(0.3, 0));
        // The canvas keeps the hinted width but is a fifth taller, leaving extra height for the
        // jump. The result is truncated: a hint of 72 gives 86.
        b.resize(b.sizeHint().width(), int(b.sizeHint().height() * 1.2));
        QImage img(b.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without this fill they would show around the
        // mascot.
        img.fill(Qt::transparent);
        QPainter p(&img);
        b.paintMascot(p, Bulle::jumpPose(Bulle::JumpKind::hop, t));
        // Painting has to be finished before the image is turned into a pixmap.
        p.end();
        label->setPixmap(QPixmap::fromImage(img));
        g->addWidget(label, 2, col, Qt::AlignCenter);
        g->addWidget(caption(QStringLiteral("hop %1 s").arg(t)), 3, col, Qt::AlignCenter);
        ++col;
    }
    return page;
}

QWidget *notices()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    // The toasts receive a pointer to this queue and outlive the function with their page, so it
    // cannot be a plain local. The light and dark pages share the same one.
    static Notices queue;
    const Notice list[] = {
        Notice(Notice::Kind::success, QStringLiteral("Document exporté"), QStringLiteral("lettre.pdf est prêt."),
               QUrl::fromLocalFile(QStringLiteral("/tmp/lettre.pdf"))),
        Notice(Notice::Kind::error, QStringLiteral("Enregistrement impossible"),
               QStringLiteral("Le disque est plein. Libérez de la place puis réessayez.")),
        Notice(Notice::Kind::info, QStringLiteral("Modèle ajouté")),
    };
    for (const Notice &n : list) {
        // A host per notice gives the toasts separate areas, stacked by the layout. preview() is
        // handed the notice directly; nothing is put in the queue here.
        auto *host = new QWidget;
        host->setFixedSize(640, 110);
        auto *toast = new NoticeToast(host, &queue);
        toast->preview(n);
        // From here on the toast sees the events of its host before the host does.
        host->installEventFilter(toast);
        v->addWidget(host);
        // The host got its size before the filter was installed, so the toast has heard of no
        // resize. This event, sent by hand, gives it the 640 by 110 size; QSize() is an invalid
        // old size, meaning there was none before.
        QResizeEvent re(host->size(), QSize());
        QApplication::sendEvent(host, &re);
    }
    return page;
}

QWidget *tabBars()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    auto *pill = new PillTabBar({{1, QStringLiteral("doc.text"), QStringLiteral("Document"), QStringLiteral("Format")},
                                 {2, QStringLiteral("textformat.size"), QStringLiteral("Texte"), QStringLiteral("Police")},
                                 {3, QStringLiteral("rectangle.split.2x1"), QStringLiteral("Colonnes"), QStringLiteral("Colonnes")},
                                 {4, QStringLiteral("photo.on.rectangle"), QStringLiteral("Image"), QStringLiteral("Retouche")}},
                                2);
    // Four tabs are held to 280 pixels here, while the bar below is fixed at the size it asks for.
    pill->setFixedSize(280, 34);
    v->addWidget(row(QStringLiteral("PillTabBar"), {pill}));
    auto *barre = new BarreOngletsZephane({{1, QStringLiteral("textformat"), QString(), QStringLiteral("Texte"), QStringLiteral("Police")},
                                           {2, QStringLiteral("tablecells"), QString(), QStringLiteral("Tableau"), QStringLiteral("Cellules")},
                                           {3, QStringLiteral("doc.text"), QString(), QStringLiteral("Document"), QStringLiteral("Format")}},
                                          1);
    barre->setFixedSize(barre->sizeHint());
    v->addWidget(row(QStringLiteral("BarreOngletsZephane"), {barre}));
    return page;
}

QWidget *skies()
{
    auto *page = new QWidget;
    auto *g = new QHBoxLayout(page);
    g->setContentsMargins(24, 24, 24, 24);
    g->setSpacing(16);
    // The addresses are taken from references the functions return, so no sky is copied; a
    // function returning a Ciel by value would not compile in this list.
    for (const Ciel *c : {&cielMatin(), &cielDocument(), &cielGalerie()}) {
        auto *f = new FondCiel(*c, true);
        f->setFixedSize(300, 180);
        g->addWidget(f);
    }
    return page;
}

} // namespace

// Builds and saves five pages in each theme, ten files in all. Exits 2 without a folder argument,
// 1 when the folder or a picture could not be made, 0 otherwise.
int main(int argc, char **argv)
{
    // QApplication picks its platform when constructed, so this must come first. A value already
    // set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QSettings opened without names of its own uses these two, so they are set before the theme
    // and the widgets.
    QCoreApplication::setOrganizationName(QStringLiteral("nerolith"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora-kit-gallery"));
    // Tested after QApplication, which removes the options it knows from argc and argv:
    // "kit-gallery -platform offscreen" leaves argc at 1 and gets the usage line.
    if (argc < 2) {
        std::fprintf(stderr, "usage: kit-gallery OUTDIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too, and succeeds when the folder is already there.
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "kit-gallery: cannot create %s\n", argv[1]);
        return 1;
    }
    // Needs the application object and comes before the first page is built.
    installerTheme();
    bool ok = true;
    for (bool dark : {false, true}) {
        // The &= operator still calls save() after a failure, where && would skip it, so one bad
        // file does not cost the others. The pages are built afresh for each theme.
        ok &= save(controls(), dark, dir, QStringLiteral("controls"));
        ok &= save(mascots(), dark, dir, QStringLiteral("mascot"));
        ok &= save(notices(), dark, dir, QStringLiteral("notices"));
        ok &= save(tabBars(), dark, dir, QStringLiteral("tabbars"));
        ok &= save(skies(), dark, dir, QStringLiteral("skies"));
    }
    return ok ? 0 : 1;
}
