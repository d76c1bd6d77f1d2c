#include "app/home/FenetreAccueil.h"

#include "app/home/Accueil.h"
#include "app/home/EtatAccueil.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/ScreenRoom.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QPointer>

namespace {

QPointer<FenetreAccueil> &unique()
{
    static QPointer<FenetreAccueil> fenetre;
    return fenetre;
}

} // namespace

FenetreAccueil::FenetreAccueil() : m_accueil(new Accueil(EtatAccueil::partage(), this))
{
    setObjectName(QStringLiteral("accueil"));
    setWindowTitle(QCoreApplication::translate("Accueil", "Bienvenue"));
    setAttribute(Qt::WA_DeleteOnClose);
    BramwelUI::themedRoot(this, 13);
    // The window takes its content's size, whichever content shows, as far as the screen has
    // room for it; beyond, the content scrolls (the recent files on a 768-pixel screen).
    setCentralWidget(new BramwelUI::FittingScrollArea(m_accueil, this));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

FenetreAccueil::~FenetreAccueil() = default;

void FenetreAccueil::closeEvent(QCloseEvent *e)
{
    QMainWindow::closeEvent(e);
    // Closed is gone: the window is deleted soon, and the next montrer() makes another.
    if (e->isAccepted() && unique() == this)
        unique() = nullptr;
}

FenetreAccueil *FenetreAccueil::actuelle()
{
    return unique();
}

FenetreAccueil *FenetreAccueil::montrer(const std::function<void(QMainWindow *)> &preparer)
{
    FenetreAccueil *f = unique();
    if (!f) {
        f = new FenetreAccueil;
        unique() = f;
        if (preparer)
            preparer(f);
    }
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}
