// Precompiled for the libraries that link Qt Widgets: gui.h and the common widgets.
#pragma once
#include "gui.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
