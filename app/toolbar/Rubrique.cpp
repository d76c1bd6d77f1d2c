/*
 * Lays out a section card as two nested columns, the title over an inner one that callers fill,
 * and makes row pills whose click runs a callback or is bound to a QAction.
 */
#include "app/toolbar/Rubrique.h"

#include "app/toolbar/Commandes.h"

#include <QVBoxLayout>

Rubrique::Rubrique(const QString &titre, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rubrique"));
    setAccessibleName(titre);
    auto *pile = new QVBoxLayout(this);
    pile->setSpacing(10);
    m_titre = new TitreCarte(titre, 14, this);
    pile->addWidget(m_titre, 0, Qt::AlignLeft);
    m_contenu = new QVBoxLayout;
    m_contenu->setContentsMargins(0, 0, 0, 0);
    m_contenu->setSpacing(8);
    pile->addLayout(m_contenu);
    carteRubrique(this, 16);
}

QString Rubrique::titre() const
{
    return m_titre->texte();
}

ActionColonne::ActionColonne(const QString &titre, std::function<void()> action, QWidget *parent)
    : PiluleLigne(titre, false, parent)
{
    setAccessibleName(titre);
    // The callback is moved into the connection; the test matters because calling an empty
    // std::function throws std::bad_function_call.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

ActionColonne::ActionColonne(const QString &titre, QAction *commande, QWidget *parent) : PiluleLigne(titre, false, parent)
{
    setAccessibleName(titre);
    lierAction(this, commande);
}
