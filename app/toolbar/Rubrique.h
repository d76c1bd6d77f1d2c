#pragma once
// The two building blocks of the settings column's panes.
//
// Rubrique: a section card, its title (TitreCarte at 14) over its content, 10 points apart,
// 16 points of margin left and right.
//   auto *police = new Rubrique(texte("Police"));
//   police->contenu()->addWidget(menuPolice);
//
// ActionColonne: a one-line action of the column, a row pill as wide as its label.
//   auto *saut = new ActionColonne(texte("Saut de page"), [e] { e->insererSautDePage(); });
//
// Main thread.

#include "app/theme/ControlesTheme.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

class QAction;

class Rubrique : public QWidget {
    Q_OBJECT
public:
    explicit Rubrique(const QString &titre, QWidget *parent = nullptr);
    QString titre() const;
    // The column under the title that the caller fills, top to bottom.
    QVBoxLayout *contenu() const { return m_contenu; }

private:
    TitreCarte *m_titre;
    QVBoxLayout *m_contenu;
};

class ActionColonne : public PiluleLigne {
    Q_OBJECT
public:
    ActionColonne(const QString &titre, std::function<void()> action, QWidget *parent = nullptr);
    // A command of the document under titre: the click triggers it, the button is enabled with it.
    ActionColonne(const QString &titre, QAction *commande, QWidget *parent = nullptr);
};
