#include "app/toolbar/ReglagesImage.h"

#include "app/editor/Editeur.h"

#include <QVBoxLayout>

ReglagesImage::ReglagesImage(Editeur &editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("ReglagesImage"));
    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(0, 0, 0, 0);
    m_pile->setSpacing(12);
}
