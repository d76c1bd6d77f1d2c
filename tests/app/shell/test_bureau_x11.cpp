// The app as a person uses it on a desktop: the velmora program on a private X display (Xvfb)
// with a window manager (openbox), driven by key presses sent by xdotool, the clipboard filled by
// xclip as another program would, and what the screen shows read back from the display's frame
// buffer. A PNG pasted from the clipboard shows on the page; an HTML fragment keeps its bold and
// its link once saved; at 100 % an A4 sheet is 21 cm wide on the screen; a desktop with a dark
// palette gets dark windows around white pages. Pictures go to VELMORA_CAPTURES when it is set.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "platform/text/TextAttachment.h"

#include "common/TestSupport.h"

#include "common/Fenetres.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace {

// An XWD picture (what Xvfb keeps of its screen with -fbdir): 32-bit pixels only.
QImage lireXwd(const QByteArray &octets)
{
    if (octets.size() < 100)
        return QImage();
    const auto champ = [&](int i) { return qFromBigEndian<quint32>(octets.constData() + 4 * i); };
    const quint32 entete = champ(0), largeur = champ(4), hauteur = champ(5), ordre = champ(7), bits = champ(11),
                  ligne = champ(12), couleurs = champ(19);
    const qint64 debut = qint64(entete) + qint64(couleurs) * 12;
    if (bits != 32 || largeur == 0 || hauteur == 0 || largeur > 10000 || hauteur > 10000
        || debut + qint64(ligne) * hauteur > octets.size())
        return QImage();
    QImage image(int(largeur), int(hauteur), QImage::Format_RGB32);
    for (quint32 y = 0; y < hauteur; ++y) {
        const uchar *source = reinterpret_cast<const uchar *>(octets.constData() + debut + qint64(y) * ligne);
        auto *cible = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (quint32 x = 0; x < largeur; ++x) {
            const quint32 v = ordre == 0 ? qFromLittleEndian<quint32>(source + 4 * x) : qFromBigEndian<quint32>(source + 4 * x);
            cible[x] = 0xFF000000u | (v & 0xFFFFFFu);
        }
    }
    return image;
}

QByteArray pngRouge(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

// A private X display with a window manager, and the programs run on it.
class Bureau {
public:
    ~Bureau()
    {
        for (QProcess *p : {&m_app, &m_openbox, &m_xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Xvfb (1600 × 1200, 24 bits, its screen kept as a file) and openbox on it.
    bool demarrer()
    {
        m_xvfb.setProgram(QStringLiteral("Xvfb"));
        m_xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1600x1200x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                             QStringLiteral("-fbdir"), m_dossier.path()});
        m_xvfb.start();
        if (!m_xvfb.waitForStarted(20000))
            return echec("Xvfb did not start");
        QByteArray numero;
        if (!fenetres::attendre([&] {
                numero += m_xvfb.readAllStandardOutput();
                return numero.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
            }, 30000) || !numero.contains('\n'))
            return echec("Xvfb gave no display number: " + m_xvfb.readAllStandardError());
        m_display = QStringLiteral(":") + QString::fromLatin1(numero.trimmed());
        m_openbox.setProcessEnvironment(environnement());
        m_openbox.start(QStringLiteral("openbox"), {});
        if (!m_openbox.waitForStarted(20000))
            return echec("openbox did not start");
        // The window manager is there once it names itself on the root window.
        // (Just after Xvfb gives its number, a client can now and then still fail to open the
        // display: openbox then ends at once, and is started again.)
        testsupport::ProcessResult dernier;
        if (!fenetres::attendre([&] {
                if (m_openbox.state() == QProcess::NotRunning)
                    m_openbox.start(QStringLiteral("openbox"), {});
                dernier = lancer(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                return dernier.exitCode == 0 && dernier.out.contains("window id");
            }, 30000))
            return echec("openbox did not take display " + m_display.toUtf8() + " (openbox "
                         + (m_openbox.state() == QProcess::Running ? QByteArray("running")
                                                                   : "ended with " + QByteArray::number(m_openbox.exitCode()))
                         + ": " + m_openbox.readAllStandardError() + m_openbox.readAllStandardOutput()
                         + "; xprop: " + dernier.out + dernier.err + ")");
        return true;
    }

    // Why demarrer failed.
    const QByteArray &erreur() const { return m_erreur; }

    // The environment of a program on the display: its own home and settings folders.
    QProcessEnvironment environnement() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    testsupport::ProcessResult lancer(const QString &programme, const QStringList &arguments, int limiteMs = 60000)
    {
        QProcess p;
        p.setProcessEnvironment(environnement());
        p.start(programme, arguments);
        testsupport::ProcessResult r;
        if (!p.waitForStarted(limiteMs) || !p.waitForFinished(limiteMs)) {
            p.kill();
            p.waitForFinished(5000);
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // Starts velmora on a file, in a home of its own, with the desktop's extra environment.
    bool ouvrirApp(const QString &fichier, const QString &maison, const QProcessEnvironment &plus)
    {
        QProcessEnvironment env = environnement();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), maison);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), maison + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), maison + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), maison + QStringLiteral("/cache"));
        // A runtime folder of its own: no Velmora started elsewhere takes its file.
        const QString runtime = maison + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // No session bus (no settings portal) and no update checker.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + maison + QStringLiteral("/pas-de-bus"));
        env.insert(QStringLiteral("XCTestConfigurationFilePath"), QString());
        for (const QString &cle : plus.keys())
            env.insert(cle, plus.value(cle));
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.start(testsupport::binDir() + QStringLiteral("/velmora"), {fichier});
        if (!m_app.waitForStarted(30000))
            return false;
        // Its document window, once it shows.
        return fenetres::attendre([&] {
            const auto r = lancer(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                                   QStringLiteral("velmora")});
            m_fenetre = r.exitCode == 0 ? r.out.trimmed().split('\n').constLast() : QByteArray();
            return !m_fenetre.isEmpty() || m_app.state() == QProcess::NotRunning;
        }, 90000) && !m_fenetre.isEmpty();
    }

    void fermerApp()
    {
        m_app.terminate();
        if (!m_app.waitForFinished(20000))
            m_app.kill();
        m_app.waitForFinished(5000);
    }

    // The window's place on the screen.
    QRect cadreFenetre()
    {
        const auto r = lancer(QStringLiteral("xdotool"),
                              {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(m_fenetre)});
        QMap<QString, int> v;
        for (const QByteArray &l : r.out.split('\n')) {
            const QList<QByteArray> p = l.split('=');
            if (p.size() == 2)
                v.insert(QString::fromLatin1(p[0]), p[1].toInt());
        }
        return QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")),
                     v.value(QStringLiteral("HEIGHT")));
    }

    // Brings the window to the front with the keyboard, then presses keys.
    bool touches(const QStringList &touches)
    {
        if (lancer(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(m_fenetre)})
                .exitCode != 0)
            return false;
        // The keys go where the keyboard focus is: wait until the window manager gave it to the window.
        if (!fenetres::attendre([&] {
                const auto r = lancer(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
                return r.exitCode == 0 && r.out.trimmed() == m_fenetre;
            }, 30000))
            return false;
        return lancer(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + touches)
                   .exitCode == 0;
    }

    // Puts bytes of a type on the clipboard, owned by xclip as another program would.
    bool pressePapiers(const QByteArray &octets, const QString &type)
    {
        const QString chemin = m_dossier.filePath(QStringLiteral("presse-papiers"));
        testsupport::writeFile(chemin, octets);
        QProcess xclip;
        xclip.setProcessEnvironment(environnement());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), type,
                                              QStringLiteral("-i"), chemin});
        // xclip leaves a child that serves the selection; it returns once it owns it.
        return xclip.waitForFinished(30000) && xclip.exitCode() == 0;
    }

    QImage ecran() const { return lireXwd(testsupport::readFile(m_dossier.filePath(QStringLiteral("Xvfb_screen0")))); }

    void capturer(const QString &nom) const
    {
        const QString dossier = qEnvironmentVariable("VELMORA_CAPTURES");
        if (!dossier.isEmpty()) {
            QDir().mkpath(dossier);
            ecran().save(dossier + QLatin1Char('/') + nom + QStringLiteral(".png"));
        }
    }

    bool appEnMarche() const { return m_app.state() == QProcess::Running; }

private:
    bool echec(const QByteArray &raison)
    {
        m_erreur = raison;
        return false;
    }

    QByteArray m_erreur;
    QTemporaryDir m_dossier;
    QProcess m_xvfb, m_openbox, m_app;
    QString m_display;
    QByteArray m_fenetre;
};

#define BUREAU_REQUIS()                                                                                             \
    do {                                                                                                            \
        for (const char *p : {"Xvfb", "openbox", "xdotool", "xclip", "xprop"})                                      \
            if (!testsupport::haveProgram(QString::fromLatin1(p)))                                                  \
                GTEST_SKIP() << p << " is missing (installed by scripts/setup): this test needs a desktop";        \
    } while (false)

// The longest run of white pixels across a row of the picture within [x0, x1).
int plusLongBlanc(const QImage &image, int y, int x0, int x1)
{
    int meilleur = 0, courant = 0;
    for (int x = std::max(0, x0); x < std::min(x1, image.width()); ++x) {
        courant = image.pixel(x, y) == qRgb(255, 255, 255) ? courant + 1 : 0;
        meilleur = std::max(meilleur, courant);
    }
    return meilleur;
}

// Pixels of exactly that colour within a rectangle.
int compter(const QImage &image, const QRect &zone, QRgb couleur)
{
    int n = 0;
    const QRect r = zone.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixel(x, y) == couleur;
    return n;
}

// Waits for a file's contents to change from what they were, then reads it as a document.
std::optional<DocumentTexte> documentEnregistre(const QString &chemin, const QByteArray &avant)
{
    // A save replaces the file whole (written aside, then renamed), so a changed file is a whole one.
    if (!fenetres::attendre([&] { return testsupport::readFile(chemin) != avant; }, 60000))
        return std::nullopt;
    return LecteurDocx::lireFichier(chemin);
}

} // namespace

TEST(BureauX11, PastedPictureAndHtmlOnAWindowAtRealSize)
{
    BUREAU_REQUIS();
    Bureau bureau;
    ASSERT_TRUE(bureau.demarrer()) << bureau.erreur().toStdString();
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("essai.docx"));
    DocumentTexte d;
    d.corps = AttributedString(QStringLiteral("Texte avant.\n"));
    EcrivainDocx::ecrireFichier(d, chemin);
    ASSERT_TRUE(bureau.ouvrirApp(chemin, dossier.filePath(QStringLiteral("maison")), {}));
    const QRect cadre = bureau.cadreFenetre();
    ASSERT_TRUE(QRect(0, 0, 1600, 1200).contains(cadre)) << "the window fits the screen";

    // At 100 %: the sheet is 794 pixels wide (21 cm at 96 dots per inch), found as the widest
    // white run across the window at the middle of its height, once the window is drawn and the
    // settings column has come in.
    const int y = cadre.top() + cadre.height() / 2;
    QImage ecran;
    fenetres::attendre([&] {
        ecran = bureau.ecran();
        return !ecran.isNull() && std::abs(plusLongBlanc(ecran, y, cadre.left(), cadre.right()) - 794) <= 2;
    }, 60000);
    ASSERT_FALSE(ecran.isNull());
    EXPECT_NEAR(plusLongBlanc(ecran, y, cadre.left(), cadre.right()), 794, 2);
    EXPECT_LT(QColor(ecran.pixel(cadre.left() + 2, cadre.bottom() - 10)).lightnessF(), 0.99) << "a light window around it";
    bureau.capturer(QStringLiteral("x11-fenetre-claire"));

    // A red PNG on the clipboard, pasted at the end of the text: red on the screen, and a
    // picture in the saved document.
    ASSERT_TRUE(bureau.pressePapiers(pngRouge(200, 100), QStringLiteral("image/png")));
    ASSERT_TRUE(bureau.touches({QStringLiteral("ctrl+End"), QStringLiteral("ctrl+v")}));
    // 200 × 100 pixels at 96 dpi: pixel for pixel at 100 % (a few edge pixels blended).
    const bool rouge = fenetres::attendre([&] { return compter(bureau.ecran(), cadre, qRgb(255, 0, 0)) >= 196 * 96; }, 60000);
    if (!rouge)
        bureau.capturer(QStringLiteral("x11-image-pas-collee"));
    ASSERT_TRUE(rouge) << "the picture shows at its size (200 × 100 pixels at real size)";
    bureau.capturer(QStringLiteral("x11-image-collee"));
    QByteArray avant = testsupport::readFile(chemin);
    ASSERT_TRUE(bureau.touches({QStringLiteral("ctrl+s")}));
    std::optional<DocumentTexte> lu = documentEnregistre(chemin, avant);
    ASSERT_TRUE(lu);
    int images = 0;
    lu->corps.enumerateAttribute(Attr::Attachment, lu->corps.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
        images += v.isAttachment();
    });
    EXPECT_EQ(images, 1);

    // HTML with bold and a link, as a browser offers it.
    ASSERT_TRUE(bureau.pressePapiers(
        QByteArrayLiteral("<meta charset=\"utf-8\"><b>gras</b> et <a href=\"https://exemple.fr/page\">lien</a>"),
        QStringLiteral("text/html")));
    // The keys reach the window in order: the save below comes after the paste.
    ASSERT_TRUE(bureau.touches({QStringLiteral("ctrl+End"), QStringLiteral("Return"), QStringLiteral("ctrl+v")}));
    avant = testsupport::readFile(chemin);
    ASSERT_TRUE(bureau.touches({QStringLiteral("ctrl+s")}));
    lu = documentEnregistre(chemin, avant);
    ASSERT_TRUE(lu);
    const QString texte = lu->corps.string();
    const int gras = int(texte.indexOf(QStringLiteral("gras"))), lien = int(texte.indexOf(QStringLiteral("lien")));
    ASSERT_GE(gras, 0) << texte.toStdString();
    ASSERT_GE(lien, 0);
    EXPECT_TRUE(lu->corps.attribute(Attr::Font, gras).font().bold);
    EXPECT_FALSE(lu->corps.attribute(Attr::Font, lien).font().bold);
    EXPECT_EQ(lu->corps.attribute(Attr::Link, lien).toUrl(), QUrl(QStringLiteral("https://exemple.fr/page")));
    bureau.capturer(QStringLiteral("x11-html-colle"));
    EXPECT_TRUE(bureau.appEnMarche());
    bureau.fermerApp();
}

TEST(BureauX11, ADarkDesktopPaletteGivesDarkWindowsAroundWhitePages)
{
    BUREAU_REQUIS();
    Bureau bureau;
    ASSERT_TRUE(bureau.demarrer()) << bureau.erreur().toStdString();
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("sombre.docx"));
    DocumentTexte d;
    d.corps = AttributedString(QStringLiteral("Une page blanche sur un bureau sombre.\n"));
    EcrivainDocx::ecrireFichier(d, chemin);
    // A desktop whose colours say dark, as a KDE session keeps them.
    const QString maison = dossier.filePath(QStringLiteral("maison"));
    QDir().mkpath(maison + QStringLiteral("/config"));
    testsupport::writeFile(maison + QStringLiteral("/config/kdeglobals"),
                           QByteArrayLiteral("[Colors:Window]\nBackgroundNormal=35,38,41\nForegroundNormal=252,252,252\n"
                                             "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n"
                                             "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n"
                                             "[Colors:Selection]\nBackgroundNormal=61,174,233\nForegroundNormal=252,252,252\n"));
    QProcessEnvironment kde;
    kde.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    kde.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    kde.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
    ASSERT_TRUE(bureau.ouvrirApp(chemin, maison, kde));
    const QRect cadre = bureau.cadreFenetre();
    // Once the window is drawn: the sheet at its width in the middle of the window.
    QImage ecran;
    fenetres::attendre([&] {
        ecran = bureau.ecran();
        return !ecran.isNull()
               && std::abs(plusLongBlanc(ecran, cadre.top() + cadre.height() / 2, cadre.left(), cadre.right()) - 794) <= 2;
    }, 60000);
    bureau.capturer(QStringLiteral("x11-fenetre-sombre"));
    // The window around the pages is dark; the sheet is white.
    ASSERT_TRUE(ecran.rect().contains(cadre));
    EXPECT_LT(QColor(ecran.pixel(cadre.left() + 2, cadre.bottom() - 10)).lightnessF(), 0.3);
    EXPECT_NEAR(plusLongBlanc(ecran, cadre.top() + cadre.height() / 2, cadre.left(), cadre.right()), 794, 2);
    bureau.fermerApp();
}
