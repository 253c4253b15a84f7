#include "basics/TempRoot.h"
#include "basics/WeakShots.h"
#include "media/Thumbnails.h"
#include "model/AppModel.h"
#include "model/ShotRunner.h"
#include "support/ScriptedEngine.h"
#include "support/TestSupport.h"
#include "support/TestVideos.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

namespace {

QUrl video(const QString &name)
{
    return QUrl::fromLocalFile(QStringLiteral("/videos/") + name);
}

QList<qint64> ids(const QList<Shot> &shots)
{
    QList<qint64> result;
    for (const Shot &s : shots)
        result.append(s.id);
    return result;
}

ExtractSettings countOf(qint64 n)
{
    ExtractSettings settings;
    settings.mode = ExtractMode::count;
    settings.count = n;
    return settings;
}

QCoro::Task<> addThenFlag(AppModel *model, QList<QUrl> urls, bool *done)
{
    co_await model->add(std::move(urls));
    *done = true;
}

// 1 when the shot moved, 0 when not.
QCoro::Task<> stepThenFlag(AppModel *model, VideoItem *item, qint64 id, ShotStep step, int *result)
{
    QCoro::Task<bool> stepping = model->step(item, id, step);
    const bool moved = co_await stepping;
    *result = moved ? 1 : 0;
}

} // namespace

class AppModelTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedEngine> m_fake;
    std::unique_ptr<AppModel> m_model;

    // Runs add() to its end, waiting at most 5 s.
    bool add(const QStringList &names)
    {
        QList<QUrl> urls;
        for (const QString &name : names)
            urls.append(video(name));
        bool done = false;
        addThenFlag(m_model.get(), urls, &done);
        const QDeadlineTimer deadline(5000);
        while (!done && !deadline.hasExpired())
            QTest::qWait(5);
        return done;
    }
    VideoItem *item(const QString &name) const
    {
        for (VideoItem *v : m_model->videos()) {
            if (v->info().fileName() == name)
                return v;
        }
        return nullptr;
    }
    QStringList names() const
    {
        QStringList result;
        for (VideoItem *v : m_model->videos())
            result.append(v->info().fileName());
        return result;
    }
    bool allDone() const
    {
        for (VideoItem *v : m_model->videos()) {
            if (v->status() != VideoStatus::done)
                return false;
        }
        return true;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        TempRoot::remove();
        Thumbnails::clear();
        m_fake = std::make_unique<ScriptedEngine>();
        m_model = std::make_unique<AppModel>(m_fake->engine(), nullptr);
    }
    void cleanup()
    {
        if (m_fake)
            m_fake->releaseAll();
        QVERIFY(m_model->shutdown(std::chrono::seconds(10)));
        m_model.reset();
        // Let suspended continuations see the model gone and finish.
        QTest::qWait(20);
        m_fake.reset();
    }

    // --- intake ---------------------------------------------------------

    void addKeepsOrderAndSelectsTheLast()
    {
        m_fake->probeDelayMs.insert("slow.mp4", 150);
        QVERIFY(add({"slow.mp4", "fast.mp4", "slow.mp4"}));
        QCOMPARE(names(), (QStringList{"slow.mp4", "fast.mp4"}));
        // The last URL was already open: it is selected again.
        QCOMPARE(m_model->selected(), item("slow.mp4"));
        QVERIFY(!m_model->alert());
        QCOMPARE(m_model->videos().first()->info().duration, 100.0);
    }

    void addingAnOpenFileOnlySelectsIt()
    {
        QVERIFY(add({"a.mp4", "b.mp4"}));
        QCOMPARE(m_model->selected(), item("b.mp4"));
        QSignalSpy videos(m_model.get(), &AppModel::videosChanged);
        QSignalSpy alert(m_model.get(), &AppModel::alertChanged);
        QVERIFY(add({"a.mp4"}));
        QCOMPARE(m_model->videos().size(), 2);
        QCOMPARE(m_model->selectedID(), item("a.mp4")->id());
        QCOMPARE(videos.count(), 0);
        QCOMPARE(alert.count(), 0);
    }

    void unreadableFilesShareOneAlert_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("names");
        QTest::addColumn<int>("added");
        QTest::newRow("two of three") << QStringList{"a.mp4", "ok.mp4", "b.mkv"} << "a.mp4 and b.mkv" << 1;
        QTest::newRow("one") << QStringList{"clip.mkv"} << "clip.mkv" << 0;
        QTest::newRow("three") << QStringList{"x.avi", "y.webm", "z.mov"} << "x.avi, y.webm, and z.mov" << 0;
    }
    void unreadableFilesShareOneAlert()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, names);
        QFETCH(int, added);
        m_fake->unreadable = {"a.mp4", "b.mkv", "clip.mkv", "x.avi", "y.webm", "z.mov"};
        QSignalSpy alert(m_model.get(), &AppModel::alertChanged);
        QVERIFY(add(files));
        QCOMPARE(m_model->videos().size(), added);
        if (added)
            QCOMPARE(m_model->selected(), item("ok.mp4"));
        QCOMPARE(alert.count(), 1);
        QVERIFY(m_model->alert());
        QCOMPARE(m_model->alert()->title, QStringLiteral("Can't Open Video"));
        QCOMPARE(m_model->alert()->message,
                 QStringLiteral("“%1” can't be read. Framelark supports the video formats this computer "
                                "can play, such as MP4, MOV, M4V, MKV, AVI and WebM.")
                     .arg(names));
    }

    // A file that stops answering holds up neither the files after it nor
    // quitting: it is given up on after the probe patience and named with
    // the unreadable ones; quit does not wait for a read no stop reaches.
    void aFileThatDoesNotAnswerIsGivenUp()
    {
        m_model->setPatience({.probe = std::chrono::milliseconds(300), .silence = std::chrono::seconds(60)});
        m_fake->silent = {"quiet.mp4"};
        m_fake->deaf = {"deaf.mp4"};
        QVERIFY(add({"quiet.mp4", "ok.mp4", "deaf.mp4"}));
        QCOMPARE(names(), QStringList{"ok.mp4"});
        QVERIFY(m_model->alert());
        QVERIFY(m_model->alert()->message.startsWith(QStringLiteral("“quiet.mp4 and deaf.mp4” can't be read.")));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->stoppedProbes(), 1, 5000);
        QCOMPARE(m_fake->probing(), 1);

        QElapsedTimer quitting;
        quitting.start();
        QVERIFY(!m_model->shutdown(std::chrono::milliseconds(500)));
        QVERIFY2(quitting.elapsed() < 5000, qPrintable(QString::number(quitting.elapsed())));
        // The left-over read ends before the fake engine goes.
        m_fake->releaseProbes();
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->probing(), 0, 5000);
    }

    // An extraction that goes quiet (no shot, no end) for the silence
    // patience is given up on: its shots so far stay, the rest count as
    // failed, and the next video is extracted.
    void aSilentExtractionIsGivenUp()
    {
        m_model->setPatience({.probe = std::chrono::seconds(20), .silence = std::chrono::milliseconds(400)});
        m_fake->hold();
        m_model->apply(countOf(5));
        QVERIFY(add({"A", "B"}));
        VideoItem *a = item("A");
        VideoItem *b = item("B");
        QVERIFY(a && b);
        QTRY_COMPARE_WITH_TIMEOUT(b->status(), VideoStatus::done, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(a->status(), VideoStatus::done, 5000);
        QCOMPARE(m_fake->started().size(), 2);
        for (VideoItem *v : {a, b}) {
            QCOMPARE(ids(v->shots()), (QList<qint64>{1, 2, 3}));
            QCOMPARE(v->failed(), 2);
        }
    }

    // Work without new shots that says it goes on (weak shots being
    // replaced) is no silence.
    void aWorkingExtractionIsNotGivenUp()
    {
        m_model->setPatience({.probe = std::chrono::seconds(20), .silence = std::chrono::milliseconds(400)});
        m_fake->workMs.insert("A", 1200);
        m_model->apply(countOf(5));
        QVERIFY(add({"A"}));
        QTRY_COMPARE_WITH_TIMEOUT(item("A")->status(), VideoStatus::done, 5000);
        QCOMPARE(item("A")->failed(), 0);
    }

    void failedAddKeepsTheSelection()
    {
        m_fake->unreadable = {"bad.mp4"};
        QVERIFY(add({"a.mp4", "b.mp4"}));
        m_model->setSelectedID(item("a.mp4")->id());
        QVERIFY(add({"bad.mp4"}));
        QCOMPARE(m_model->selectedID(), item("a.mp4")->id());
    }

    void selectedFallsBackToTheFirst()
    {
        QVERIFY(!m_model->selected());
        QVERIFY(add({"a.mp4", "b.mp4"}));
        QSignalSpy selected(m_model.get(), &AppModel::selectedChanged);
        m_model->setSelectedID(std::nullopt);
        QCOMPARE(m_model->selected(), item("a.mp4"));
        m_model->setSelectedID(QUuid::createUuid());
        QCOMPARE(m_model->selected(), item("a.mp4"));
        m_model->setSelectedID(item("b.mp4")->id());
        QCOMPARE(m_model->selected(), item("b.mp4"));
        QCOMPARE(selected.count(), 2);
    }

    void equalWritesNotifyNobody()
    {
        QSignalSpy selectedID(m_model.get(), &AppModel::selectedIDChanged);
        QSignalSpy alert(m_model.get(), &AppModel::alertChanged);
        QSignalSpy share(m_model.get(), &AppModel::showShareImageChanged);
        const QUuid id = QUuid::createUuid();
        const AppAlert message{"Title", "Message"};
        for (int i = 0; i < 2; ++i) {
            m_model->setSelectedID(id);
            m_model->setAlert(message);
            m_model->setShowShareImage(true);
        }
        QCOMPARE(selectedID.count(), 1);
        QCOMPARE(alert.count(), 1);
        QCOMPARE(share.count(), 1);
    }

    // --- runner ---------------------------------------------------------

    void nothingIsExtractedBeforeSettingsArrive()
    {
        QVERIFY(add({"a.mp4"}));
        QTest::qWait(50);
        QVERIFY(m_fake->started().isEmpty());
        QVERIFY(!m_model->isWorking());
        m_model->apply(countOf(5));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 5000);
        QCOMPARE(m_fake->started(), QStringList{"a.mp4"});
    }

    void extractionOrder_data()
    {
        QTest::addColumn<bool>("selectCWhileBRuns");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("selected first") << false << QStringList{"B", "A", "C"};
        QTest::newRow("new selection next") << true << QStringList{"B", "C", "A"};
    }
    void extractionOrder()
    {
        QFETCH(bool, selectCWhileBRuns);
        QFETCH(QStringList, expected);
        m_fake->hold();
        QVERIFY(add({"A", "B", "C"}));
        m_model->setSelectedID(item("B")->id());
        m_model->apply(countOf(5));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->started(), QStringList{"B"}, 5000);
        QCOMPARE(item("B")->status(), VideoStatus::extracting);
        if (selectCWhileBRuns)
            m_model->setSelectedID(item("C")->id());
        for (int n = 2; n <= 3; ++n) {
            m_fake->release();
            QTRY_COMPARE_WITH_TIMEOUT(m_fake->started().size(), n, 5000);
        }
        m_fake->release();
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 5000);
        QCOMPARE(m_fake->started(), expected);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isWorking(), 5000);
    }

    void aDoneSelectionDoesNotBlockTheOthers()
    {
        m_model->apply(countOf(5));
        QVERIFY(add({"A"}));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 5000);
        // B is added, then the already open A is selected again: the worker
        // passes over the done selection to the pending B.
        QVERIFY(add({"B", "A"}));
        QCOMPARE(m_model->selected(), item("A"));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 5000);
        QCOMPARE(m_fake->started(), (QStringList{"A", "B"}));
    }

    void addingWakesTheIdleRunner()
    {
        // Settings with nothing open: the worker finds nothing and ends.
        m_model->apply(countOf(5));
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isWorking(), 5000);
        QVERIFY(add({}));
        QVERIFY(m_fake->started().isEmpty());
        QVERIFY(add({"A"}));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 5000);
        QCOMPARE(m_fake->started(), QStringList{"A"});
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isWorking(), 5000);
    }

    // Four runs stopped one after another each keep a thread of the pool
    // for their whole second; the fifth waits for a free thread, and that
    // wait is not part of its time.
    void elapsedCountsOnlyTheExtractorsOwnRun()
    {
        m_fake->workMs.insert("A", 1000);
        QVERIFY(add({"A"}));
        for (int n = 1; n <= 4; ++n) {
            m_model->apply(countOf(n + 1));
            QTRY_COMPARE_WITH_TIMEOUT(m_fake->started().size(), n, 5000);
        }
        m_model->apply(countOf(9));
        QTRY_COMPARE_WITH_TIMEOUT(item("A")->status(), VideoStatus::done, 15000);
        QCOMPARE(m_fake->started().size(), 5);
        const double elapsed = item("A")->elapsed().value_or(0);
        QVERIFY2(elapsed >= 1.0 && elapsed < 1.5, qPrintable(QString::number(elapsed)));
    }

    void finishedExtractionFillsTheItem_data()
    {
        QTest::addColumn<int>("failed");
        QTest::newRow("all succeed") << 0;
        QTest::newRow("two failed") << 2;
    }
    void finishedExtractionFillsTheItem()
    {
        QFETCH(int, failed);
        m_fake->shotIds = {4, 0, 3, 1, 2};
        m_fake->failed = failed;
        m_model->apply(countOf(5));
        // Every shot is in the item by the time it reports done. Watched
        // from the moment the item exists: on a fast run it is done before
        // add() returns.
        qsizetype shotsWhenDone = -1;
        connect(m_model.get(), &AppModel::videosChanged, this, [&] {
            VideoItem *added = item("A");
            if (!added || added->property("watched").toBool())
                return;
            added->setProperty("watched", true);
            connect(added, &VideoItem::statusChanged, this, [&shotsWhenDone, added] {
                if (added->status() == VideoStatus::done)
                    shotsWhenDone = added->shots().size();
            });
        });
        QVERIFY(add({"A"}));
        VideoItem *a = item("A");
        QVERIFY(a);
        QTRY_COMPARE_WITH_TIMEOUT(a->status(), VideoStatus::done, 5000);
        QCOMPARE(shotsWhenDone, 5);
        QCOMPARE(ids(a->shots()), (QList<qint64>{0, 1, 2, 3, 4}));
        QCOMPARE(a->total(), 5);
        QCOMPARE(a->failed(), failed);
        QVERIFY(a->elapsed());
        QVERIFY(a->workDir());
        QVERIFY(QFileInfo(*a->workDir()).isDir());
        QCOMPARE(QFileInfo(*a->workDir()).absolutePath(), TempRoot::path());
        QCOMPARE(m_fake->plans().first(), AppModel::times(ExtractMode::count, 10, 5, 100));
    }

    // A scene run shows its scan, then plans what the scan found; a scan
    // that cannot tell plans by count.
    void sceneRunScansFirst_data()
    {
        QTest::addColumn<bool>("found");
        QTest::newRow("scenes found") << true;
        QTest::newRow("scan failed") << false;
    }
    void sceneRunScansFirst()
    {
        QFETCH(bool, found);
        Engine engine = m_fake->engine();
        const auto gate = std::make_shared<std::atomic<bool>>(false);
        engine.planScenes = [gate, found](const VideoInfo &info, const ExtractSettings &settings,
                                          const Engine::ScanProgress &progress,
                                          std::stop_token stop) -> std::optional<Planning::RunPlan> {
            progress(0.25);
            QElapsedTimer waited;
            waited.start();
            while (!*gate && !stop.stop_requested() && waited.elapsed() < 20000)
                QThread::msleep(5);
            if (!found || settings.count != 7)
                return Planning::plan(settings, info.duration);
            return Planning::RunPlan{{1, 5, 9}, settings};
        };
        m_model = std::make_unique<AppModel>(engine, nullptr);
        m_fake->shotIds = {0, 1, 2};
        ExtractSettings settings = countOf(7);
        settings.mode = ExtractMode::scene;
        m_model->apply(settings);
        QVERIFY(add({"A"}));
        VideoItem *a = item("A");
        QTRY_COMPARE_WITH_TIMEOUT(a->scanProgress(), std::optional(0.25), 5000);
        QCOMPARE(a->status(), VideoStatus::extracting);
        QCOMPARE(a->total(), 0);
        QTest::qWait(300);
        *gate = true;
        QTRY_COMPARE_WITH_TIMEOUT(a->status(), VideoStatus::done, 5000);
        QCOMPARE(a->scanProgress(), std::nullopt);
        const QList<double> plan = found ? QList<double>{1, 5, 9} : AppModel::times(ExtractMode::count, 10, 7, 100);
        QCOMPARE(m_fake->plans().first(), plan);
        QCOMPARE(a->total(), plan.size());
        QVERIFY(*a->elapsed() >= 0.3);
    }

    void elapsedLeavesOutTheQueue()
    {
        m_fake->workMs.insert("A", 600);
        m_fake->shotIds = {0};
        m_model->apply(countOf(5));
        QVERIFY(add({"A"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->started().size(), 1, 5000);
        QVERIFY(add({"B"}));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 5000);
        QVERIFY(*item("A")->elapsed() >= 0.6);
        QVERIFY2(*item("B")->elapsed() < 0.4, qPrintable(QString::number(*item("B")->elapsed())));
    }

    void newSettingsMidExtractionDropTheOldRun()
    {
        m_fake->hold();
        m_fake->lateShotId = 99;
        m_model->apply(countOf(5));
        QVERIFY(add({"A"}));
        VideoItem *a = item("A");
        QTRY_COMPARE_WITH_TIMEOUT(a->shots().size(), 3, 5000);
        const QString oldDir = *a->workDir();

        m_model->apply(countOf(8));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->started(), (QStringList{"A", "A"}), 5000);
        // The old run saw its stop, reported a late shot and returned.
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->finished(), 1, 5000);
        QTest::qWait(20);
        QCOMPARE(ids(a->shots()), (QList<qint64>{1, 2, 3}));
        QCOMPARE(a->total(), 8);
        QCOMPARE(a->status(), VideoStatus::extracting);
        QVERIFY(!QFileInfo::exists(oldDir));
        // The stopped worker left the new worker running.
        QVERIFY(m_model->isWorking());

        m_fake->release();
        QTRY_COMPARE_WITH_TIMEOUT(a->status(), VideoStatus::done, 5000);
        QCOMPARE(m_fake->plans().at(1).size(), 8);
        QCOMPARE(ids(a->shots()), (QList<qint64>{1, 2, 3}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isWorking(), 5000);
    }

    void applyingEqualSettingsChangesNothing()
    {
        m_fake->hold();
        m_model->apply(countOf(5));
        QVERIFY(add({"A"}));
        VideoItem *a = item("A");
        QTRY_COMPARE_WITH_TIMEOUT(a->shots().size(), 3, 5000);
        const qint64 generation = a->generation();
        QSignalSpy shots(a, &VideoItem::shotsChanged);
        QSignalSpy status(a, &VideoItem::statusChanged);
        m_model->apply(countOf(5));
        QTest::qWait(20);
        QCOMPARE(a->generation(), generation);
        QCOMPARE(shots.count(), 0);
        QCOMPARE(status.count(), 0);
        QCOMPARE(m_fake->started().size(), 1);
    }

    void newSettingsReextractEverything()
    {
        m_model->apply(countOf(5));
        QVERIFY(add({"A", "B"}));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 5000);
        QCOMPARE(m_fake->started(), (QStringList{"B", "A"}));
        item("A")->toggle(1);
        m_model->apply(countOf(6));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 5000);
        QCOMPARE(m_fake->started(), (QStringList{"B", "A", "B", "A"}));
        QVERIFY(item("A")->deselected().isEmpty());
        QCOMPARE(item("A")->total(), 6);
    }

    // --- commands -------------------------------------------------------

    void removalMovesTheSelection_data()
    {
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::addColumn<bool>("shareAfter");
        QTest::newRow("second of three") << QStringList{"A", "B", "C"} << "B" << "B" << "C" << false;
        QTest::newRow("last") << QStringList{"A", "B", "C"} << "C" << "C" << "B" << false;
        QTest::newRow("not selected") << QStringList{"A", "B", "C"} << "A" << "B" << "A" << true;
        QTest::newRow("only") << QStringList{"A"} << "A" << "A" << "" << false;
    }
    void removalMovesTheSelection()
    {
        QFETCH(QStringList, open);
        QFETCH(QString, selected);
        QFETCH(QString, removed);
        QFETCH(QString, expected);
        QFETCH(bool, shareAfter);
        QVERIFY(add(open));
        QVERIFY(TempRoot::createWorkFolder());
        m_model->setSelectedID(item(selected)->id());
        m_model->setShowShareImage(true);
        QPointer<VideoItem> gone = item(removed);
        m_model->remove(gone.data());
        QVERIFY(!names().contains(removed));
        QCOMPARE(m_model->showShareImage(), shareAfter);
        if (expected.isEmpty()) {
            QVERIFY(!m_model->selectedID());
            QVERIFY(m_model->videos().isEmpty());
            QVERIFY(!QFileInfo::exists(TempRoot::path()));
        } else {
            QCOMPARE(m_model->selectedID(), item(expected)->id());
            QVERIFY(QFileInfo::exists(TempRoot::path()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!gone, 1000);
        // A second removal of the same video does nothing.
        const QStringList left = names();
        m_model->remove(gone.data());
        QCOMPARE(names(), left);
    }

    void removingTheExtractingVideoMovesOn()
    {
        m_fake->hold();
        m_fake->lateShotId = 99;
        m_model->apply(countOf(5));
        QVERIFY(add({"A", "B"}));
        VideoItem *b = item("B");
        QTRY_COMPARE_WITH_TIMEOUT(b->shots().size(), 3, 5000);
        const QString bDir = *b->workDir();
        m_model->remove(b);
        QVERIFY(!QFileInfo::exists(bDir));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->started(), (QStringList{"B", "A"}), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->finished(), 1, 5000);
        QTest::qWait(20);
        VideoItem *a = item("A");
        QCOMPARE(ids(a->shots()), (QList<qint64>{1, 2, 3}));
        QCOMPARE(m_model->selected(), a);
        m_fake->release();
        QTRY_COMPARE_WITH_TIMEOUT(a->status(), VideoStatus::done, 5000);
    }

    void removingAnotherVideoLeavesTheRunAlone()
    {
        m_fake->hold();
        m_model->apply(countOf(5));
        QVERIFY(add({"A", "B"}));
        VideoItem *b = item("B");
        QTRY_COMPARE_WITH_TIMEOUT(b->shots().size(), 3, 5000);
        const qint64 generation = b->generation();
        m_model->remove(item("A"));
        QCOMPARE(b->generation(), generation);
        QCOMPARE(b->status(), VideoStatus::extracting);
        m_fake->release();
        QTRY_COMPARE_WITH_TIMEOUT(b->status(), VideoStatus::done, 5000);
        QCOMPARE(m_fake->started(), QStringList{"B"});
    }

    void closeAllWithNothingOpen()
    {
        const QString thumb = QDir(*TempRoot::subfolder("share")).filePath("t.jpg");
        QVERIFY(TestSupport::quadrants(40, 20).save(thumb));
        bool loaded = false;
        [](QString file, bool *done) -> QCoro::Task<> {
            co_await Thumbnails::image(file);
            *done = true;
        }(thumb, &loaded);
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 5000);
        QCOMPARE(Thumbnails::count(), 1);
        QSignalSpy videos(m_model.get(), &AppModel::videosChanged);
        m_model->closeAll();
        QCOMPARE(Thumbnails::count(), 0);
        QVERIFY(!QFileInfo::exists(TempRoot::path()));
        QCOMPARE(videos.count(), 1);
    }

    void closeAllStopsAndEmpties()
    {
        m_fake->hold();
        m_fake->lateShotId = 99;
        m_model->apply(countOf(5));
        QVERIFY(add({"A", "B"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->started().size(), 1, 5000);
        m_model->setShowShareImage(true);
        m_model->closeAll();
        QVERIFY(m_model->videos().isEmpty());
        QVERIFY(!m_model->selectedID());
        QVERIFY(!m_model->selected());
        QVERIFY(!m_model->showShareImage());
        QVERIFY(!m_model->isWorking());
        QVERIFY(!QFileInfo::exists(TempRoot::path()));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->finished(), 1, 5000);
        QTest::qWait(20);
        QCOMPARE(m_fake->started().size(), 1);
        // Settings are kept: a new video is extracted at once.
        m_fake->releaseAll();
        QVERIFY(add({"C"}));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 5000);
        QCOMPARE(ids(item("C")->shots()), (QList<qint64>{1, 2, 3}));
    }

    void shutdownWaitsForTheRunningExtraction()
    {
        m_fake->hold();
        m_model->apply(countOf(5));
        QVERIFY(add({"A"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->started().size(), 1, 5000);
        QVERIFY(m_model->shutdown(std::chrono::seconds(5)));
        QCOMPARE(m_fake->running(), 0);
        QCOMPARE(item("A")->status(), VideoStatus::pending);
    }

    // A frame that stays on screen five frames long (a variable rate) is
    // stepped past to the next, not found again and left.
    void nextFrameStepsPastALongFrame()
    {
        const QString clip = TestVideos::make({.seconds = 2, .gop = 60, .heldFrom = 30, .heldFor = 4});
        QVERIFY(!clip.isEmpty());
        m_model = std::make_unique<AppModel>(Engine::ffmpeg(), nullptr);
        m_model->apply({.count = 3, .precise = true});
        bool added = false;
        addThenFlag(m_model.get(), {QUrl::fromLocalFile(clip)}, &added);
        QTRY_VERIFY_WITH_TIMEOUT(added && allDone(), 30000);
        VideoItem *video = m_model->videos().first();
        QCOMPARE(video->shots().size(), 3);
        QCOMPARE(TestVideos::frameNumber(QImage(video->shots().at(1).file)), 30);
        int moved = -1;
        stepThenFlag(m_model.get(), video, video->shots().at(1).id, ShotStep::nextFrame, &moved);
        QTRY_VERIFY_WITH_TIMEOUT(moved >= 0, 20000);
        QCOMPARE(moved, 1);
        QCOMPARE(TestVideos::frameNumber(QImage(video->shots().at(1).file)), 35);
    }

    // On a real video: each step moves by exactly one frame (30 for a
    // second), across a keyframe backwards too; the shot keeps its id and
    // place; ten frames forward and back give the identical picture. A step
    // that fails leaves the shot as it was.
    void steppingIsFrameExact()
    {
        const QString clip = TestVideos::make({.width = 320, .height = 240, .seconds = 4, .gop = 60, .bframes = true});
        QVERIFY(!clip.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(clip, path));
        m_model = std::make_unique<AppModel>(Engine::ffmpeg(), nullptr);
        ExtractSettings settings;
        settings.count = 3;
        m_model->apply(settings);
        bool added = false;
        addThenFlag(m_model.get(), {QUrl::fromLocalFile(path)}, &added);
        QTRY_VERIFY_WITH_TIMEOUT(added && allDone(), 30000);
        VideoItem *video = m_model->videos().first();
        QCOMPARE(video->shots().size(), 3);
        const Shot start = video->shots().at(1);
        const QImage original(start.file);
        const int number = TestVideos::frameNumber(original);
        QVERIFY2(number >= 40 && number <= 70, qPrintable(QString::number(number)));
        const auto step = [&](ShotStep s) {
            int moved = -1;
            stepThenFlag(m_model.get(), video, start.id, s, &moved);
            const QDeadlineTimer deadline(20000);
            while (moved < 0 && !deadline.hasExpired())
                QTest::qWait(5);
            return moved == 1;
        };
        const auto shown = [&] { return TestVideos::frameNumber(QImage(video->shots().at(1).file)); };
        for (int i = 1; i <= 10; ++i) {
            QVERIFY(step(ShotStep::nextFrame));
            QCOMPARE(shown(), number + i);
        }
        QVERIFY(step(ShotStep::secondLater));
        QCOMPARE(shown(), number + 40);
        QVERIFY(step(ShotStep::secondEarlier));
        for (int i = 9; i >= 0; --i) {
            QVERIFY(step(ShotStep::previousFrame));
            QCOMPARE(shown(), number + i);
        }
        const Shot back = video->shots().at(1);
        QCOMPARE(back.id, start.id);
        QCOMPARE(back.time, start.time);
        QVERIFY(back.file != start.file);
        QCOMPARE(QImage(back.file), original);
        // Undo brings back the picture before the last step; redo the step.
        QVERIFY(m_model->canUndo());
        m_model->undo();
        QCOMPARE(shown(), number + 1);
        QVERIFY(m_model->canRedo());
        m_model->redo();
        QCOMPARE(video->shots().at(1).file, back.file);

        // Moving on to another video closes the decoder kept for stepping;
        // back again, the step must open the file, which is gone now.
        QVERIFY(QFile::remove(path));
        const QString other = dir.filePath(QStringLiteral("other.mp4"));
        QVERIFY(QFile::copy(clip, other));
        added = false;
        addThenFlag(m_model.get(), {QUrl::fromLocalFile(other)}, &added);
        QTRY_VERIFY_WITH_TIMEOUT(added, 10000);
        QVERIFY(m_model->selected() != video);
        m_model->setSelectedID(video->id());
        QVERIFY(!step(ShotStep::nextFrame));
        QCOMPARE(video->shots().at(1).file, back.file);
        QCOMPARE(video->shots().at(1).time, back.time);
    }

    // A shot reported again with its id (a weak frame avoided) takes the
    // first one's place instead of adding one.
    void aShotReportedAgainReplacesTheFirst()
    {
        m_fake->shots.insert("clip.mp4", {{0, 0}, {1, 1}, {2, 2}, {1, 1.4}});
        m_model->apply(countOf(3));
        QVERIFY(add({"clip.mp4"}));
        QTRY_VERIFY(allDone());
        const VideoItem *video = m_model->videos().first();
        QCOMPARE(ids(video->shots()), (QList<qint64>{0, 1, 2}));
        QCOMPARE(video->shots().at(1).time, 1.4);
    }

    // A step or a weak-shot pass on a file that stopped answering (a read
    // no stop reaches) is given up after the patience, so the video's
    // history unlocks; nothing changes, and the video is not stepped again
    // until the blocked read returns, so retries never pile up threads.
    void workThatNeverAnswersIsGivenUp()
    {
        const QString clip = TestVideos::briefWeakMoments();
        // Work that takes its thread during a silence gets a whole one
        // more; work still waiting for a thread after a silence is given up.
        const auto judge = [](QFuture<int> future, ShotRunner::Begun begun, int *silent) -> QCoro::Task<> {
            QCoro::Task<bool> finishing = ShotRunner::finishedOrSilent(
                future, [] { return qsizetype(0); }, std::chrono::milliseconds(500), begun);
            *silent = (co_await finishing) ? 0 : 1;
        };
        QPromise<int> late, queued;
        late.start();
        queued.start();
        const ShotRunner::Begun lateBegun = std::make_shared<std::atomic<bool>>(false);
        int lateSilent = -1, queuedSilent = -1;
        judge(late.future(), lateBegun, &lateSilent);
        judge(queued.future(), std::make_shared<std::atomic<bool>>(false), &queuedSilent);
        QTest::qWait(100);
        *lateBegun = true;
        QTest::qWait(650);
        QCOMPARE(queuedSilent, 1);
        QCOMPARE(lateSilent, -1);
        QTRY_COMPARE(lateSilent, 1);

        if (clip.isEmpty())
            QSKIP("the photographs of mate-backgrounds are missing (scripts/setup installs them)");
        Engine engine = Engine::ffmpeg();
        const auto stuck = [] { std::this_thread::sleep_for(std::chrono::seconds(3)); };
        engine.step = [stuck](const VideoInfo &, qint64, double, const ExtractSettings &, const QString &,
                              std::stop_token) -> std::optional<Shot> { stuck(); return std::nullopt; };
        engine.replaceWeak = [stuck](const VideoInfo &, const QList<WeakShots::Stretch> &, float,
                                     const ExtractSettings &, const QString &, const std::function<void(int)> &,
                                     std::stop_token) { stuck(); return QList<std::optional<Shot>>(); };
        m_model = std::make_unique<AppModel>(engine, nullptr);
        m_model->apply(countOf(6));
        bool added = false;
        addThenFlag(m_model.get(), {QUrl::fromLocalFile(clip)}, &added);
        QTRY_VERIFY_WITH_TIMEOUT(added && allDone(), 30000);
        m_model->setPatience({.silence = std::chrono::milliseconds(300)});
        VideoItem *video = m_model->videos().first();
        const QList<Shot> before = video->shots();
        video->deselectAll();
        QVERIFY(m_model->canUndo());
        int moved = -1;
        stepThenFlag(m_model.get(), video, before.at(1).id, ShotStep::nextFrame, &moved);
        QVERIFY(!m_model->canUndo());
        QTRY_COMPARE_WITH_TIMEOUT(moved, 0, 2000);
        QVERIFY(m_model->canUndo());
        QVERIFY(!m_model->canStep(video, before.at(1).id, ShotStep::nextFrame));
        QVERIFY(!m_model->canReplaceWeak());
        QTRY_VERIFY_WITH_TIMEOUT(m_model->canReplaceWeak(), 5000);
        m_model->replaceWeak();
        QVERIFY(!m_model->canUndo());
        QTRY_VERIFY_WITH_TIMEOUT(m_model->canUndo(), 2000);
        QVERIFY(!m_model->replaceProgress());
        QVERIFY(!video->weakReplaced());
        QCOMPARE(video->shots().at(1).file, before.at(1).file);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->canStep(video, before.at(1).id, ShotStep::nextFrame), 5000);
    }

    // Weak moments of a real clip move to good frames of their stretch, as
    // one change that undo takes back whole.
    void replacingWeakShots()
    {
        const QString clip = TestVideos::briefWeakMoments();
        if (clip.isEmpty())
            QSKIP("the photographs of mate-backgrounds are missing (scripts/setup installs them)");
        m_model = std::make_unique<AppModel>(Engine::ffmpeg(), nullptr);
        ExtractSettings settings;
        settings.count = 6;
        settings.precise = true;
        m_model->apply(settings);
        bool added = false;
        addThenFlag(m_model.get(), {QUrl::fromLocalFile(clip)}, &added);
        QTRY_VERIFY_WITH_TIMEOUT(added && allDone(), 30000);
        VideoItem *video = m_model->videos().first();
        QCOMPARE(WeakShots::weakIds(video->shots()), (QSet<qint64>{1, 3}));
        const QList<Shot> before = video->shots();
        QVERIFY(m_model->canReplaceWeak());
        QSignalSpy progress(m_model.get(), &AppModel::replaceProgressChanged);
        m_model->replaceWeak();
        QVERIFY(m_model->replaceProgress());
        QVERIFY(!m_model->canReplaceWeak());
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->replaceProgress(), 30000);
        QVERIFY(progress.count() >= 3);
        QCOMPARE(video->weakReplaced(), (VideoItem::WeakReplacement{2, 0}));
        QVERIFY(WeakShots::weakIds(video->shots()).isEmpty());
        for (const int row : {1, 3}) {
            const Shot &moved = video->shots().at(row);
            QCOMPARE(moved.id, before[row].id);
            QVERIFY(moved.file != before[row].file);
            QVERIFY(moved.time > before[row - 1].time && moved.time < before[row + 1].time);
        }
        QVERIFY(video->deselected().isEmpty());
        m_model->undo();
        QCOMPARE(video->shots().at(1).file, before[1].file);
        QCOMPARE(video->shots().at(3).time, before[3].time);
        QVERIFY(!video->weakReplaced());
        QVERIFY(!video->handEdited());
    }
};

QTEST_GUILESS_MAIN(AppModelTest)
#include "tst_appmodel.moc"
