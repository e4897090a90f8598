#pragma once

#include <QStringList>

// The home page's controls in the order Tab visits them, as a screen reader names them: the title
// bar, the diagram, the description, the buttons.
inline const QStringList &homeTabOrder()
{
    static const QStringList order{
        QStringLiteral("Open navigation"),     QStringLiteral("Project: My notes"),
        QStringLiteral("Current State"),       QStringLiteral("Discover, step 1"),
        QStringLiteral("Define, step 2"),      QStringLiteral("Frame, step 3"),
        QStringLiteral("Ideate, step 4"),      QStringLiteral("Translate, step 5"),
        QStringLiteral("Implement, step 6"),   QStringLiteral("Desired State"),
        QStringLiteral("VOQ Description"),     QStringLiteral("Understand (Current State)"),
        QStringLiteral("Steps of Understand"), QStringLiteral("Act (Desired State)"),
        QStringLiteral("Steps of Act"),
    };
    return order;
}
