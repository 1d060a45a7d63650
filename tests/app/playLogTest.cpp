#include "timeline/playLog.h"

#include "app/timelineFixture.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayLog, PrintsOnlyWhenBaseOrOverlayCountChanges)
{
    std::vector<TimelineEntry> entries = {
        makeEntry("intro", "s1", 0, 10), makeEntry("glow", "s1", 1, 3, true, 2),
        makeEntry("spark", "", 2, 4, true, 1), makeEntry("", "", 20, 5),
    };
    const EntryList list = entryList(entries);
    std::string signature;
    auto frame = [&](float t) {
        return captureStdout([&] {
            logPlayState(signature, list, t, selectBaseInstance(list, t), activeOverlays(list, t));
        });
    };
    EXPECT_EQ(frame(0.0f), "[PLAY] t=0.000s scene=s1 sceneIn=0.000s sceneOut=10.000s base=intro "
                           "type=solid entryIn=0.000s entryOut=10.000s overlays=0\n");
    EXPECT_EQ(frame(0.5f), "");
    EXPECT_EQ(frame(2.5f),
              "[PLAY] t=2.500s scene=s1 sceneIn=0.000s sceneOut=10.000s base=intro type=solid "
              "entryIn=0.000s entryOut=10.000s overlays=2\n"
              "       [OVR] scene=(none) id=spark type=solid entryIn=2.000s entryOut=6.000s "
              "dur=4.000s layer=1\n"
              "       [OVR] scene=s1 id=glow type=solid entryIn=1.000s entryOut=4.000s "
              "dur=3.000s layer=2\n");
    // glow ends at 4 and spark goes on: one overlay, a new state.
    EXPECT_NE(frame(4.0f), "");
    EXPECT_EQ(frame(5.9f), "");
    // An empty scene and id print as (none); the scene times span every entry without one.
    EXPECT_EQ(frame(21.0f), "[PLAY] t=21.000s scene=(none) sceneIn=2.000s sceneOut=25.000s "
                            "base=(none) type=solid entryIn=20.000s entryOut=25.000s overlays=0\n");
    // After a seek the loop empties the signature, and the same state prints again.
    signature.clear();
    EXPECT_NE(frame(21.5f), "");
}

TEST(PlayLog, SameCountOfOtherOverlaysPrintsNothing)
{
    std::vector<TimelineEntry> entries = {
        makeEntry("base", "", 0, 10), makeEntry("o1", "", 0, 5, true), makeEntry("o2", "", 5, 5, true),
    };
    const EntryList list = entryList(entries);
    std::string signature;
    captureStdout([&] { logPlayState(signature, list, 1.0f, 0, activeOverlays(list, 1.0f)); });
    EXPECT_EQ(captureStdout([&] {
                  logPlayState(signature, list, 6.0f, 0, activeOverlays(list, 6.0f));
              }),
              "");
    EXPECT_EQ(captureStdout([&] { logPlayState(signature, EntryList{}, 7.0f, kNoInstance, {}); }),
              "[PLAY] t=7.000s scene=(none) base=(none) overlays=0\n");
}

TEST(PlayLog, TransitionLinesAndTheSharedSignature)
{
    std::vector<TimelineEntry> entries = {makeEntry("a1", "a", 0, 10), makeEntry("b1", "b", 8, 12)};
    const EntryList list = entryList(entries);
    std::string signature;
    const std::string first = captureStdout(
        [&] { logTransitionState(signature, list, 9.0f, "a", "b", 0, 1, 0.5f); });
    EXPECT_EQ(first,
              "[PLAY] t=9.000s transition 0.500 scene=a sceneIn=0.000s sceneOut=10.000s -> "
              "scene=b sceneIn=8.000s sceneOut=20.000s\n"
              "       [OUT] scene=a id=a1 type=solid entryIn=0.000s entryOut=10.000s "
              "dur=10.000s layer=0\n"
              "       [IN] scene=b id=b1 type=solid entryIn=8.000s entryOut=20.000s "
              "dur=12.000s layer=0\n");
    // Progress is not part of the signature: one transition prints once.
    EXPECT_EQ(captureStdout([&] { logTransitionState(signature, list, 9.5f, "a", "b", 0, 1, 0.75f); }),
              "");
    EXPECT_EQ(captureStdout([&] {
                  logTransitionState(signature, list, 9.6f, "a", "b", kNoInstance, 1, 0.8f);
              }).find("       [OUT] (none)\n"),
              std::string("[PLAY] t=9.600s transition 0.800 scene=a sceneIn=0.000s "
                          "sceneOut=10.000s -> scene=b sceneIn=8.000s sceneOut=20.000s\n")
                  .size());
    // Back to a plain frame always logs, even with the same base as before.
    EXPECT_NE(captureStdout([&] { logPlayState(signature, list, 10.5f, 1, {}); }), "");
}

TEST(PlayLog, FinalFrameAlwaysPrints)
{
    std::vector<TimelineEntry> entries = {makeEntry("last", "end", 2, 60), makeEntry("o", "", 50, 20, true, 3)};
    const EntryList list = entryList(entries);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(captureStdout([&] { logFinalFrame(list, 61.999f); }),
                  "[TIMELINE] Final frame t=61.999s scene=end sceneIn=2.000s sceneOut=62.000s "
                  "base=last type=solid entryIn=2.000s entryOut=62.000s overlays=1\n"
                  "       [OVR] scene=(none) id=o type=solid entryIn=50.000s entryOut=70.000s "
                  "dur=20.000s layer=3\n");
    EXPECT_EQ(captureStdout([&] { logFinalFrame(EntryList{}, 0.0f); }),
              "[TIMELINE] Final frame t=0.000s scene=(none) base=(none) overlays=0\n");
}

} // namespace
