#pragma once

#include "support/OpenByName.h"

#include <QObject>
#include <QTest>

#include <memory>

// The base of a test whose every function starts as a first run (FreshRun) and leaves no menu
// open: QtTest finds these init() and cleanup() in the base class.
class FreshRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_run = std::make_unique<FreshRun>();
        QVERIFY(m_run->isValid());
    }
    void cleanup() { m_run.reset(); }

private:
    std::unique_ptr<FreshRun> m_run;
};
