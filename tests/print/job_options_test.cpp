// SPDX-License-Identifier: MIT
// The job options' names as users, dialogs and queue defaults spell them:
// this test alone writes them out, to check the one header that names them
// for the filter, mirrowen printer and the other tests.
#include <gtest/gtest.h>

#include <string>

#include "job_options.h"

namespace {

TEST(JobOptions, AreSpelledAsTheDocumentationSpellsThem) {
    EXPECT_STREQ(mirrowen::kFollowOption, "mirrowen-color-follow");
    EXPECT_STREQ(mirrowen::kCctOption, "mirrowen-cct");
    EXPECT_STREQ(mirrowen::kFollowAuto, "auto");
    EXPECT_STREQ(mirrowen::kFollowManual, "manual");
    EXPECT_STREQ(mirrowen::kFollowOff, "off");
    EXPECT_STREQ(mirrowen::kQueueDefaultSuffix, "-default");
    EXPECT_STREQ(mirrowen::kFollowPpdOption, "MirrowenColorFollow");
    EXPECT_STREQ(mirrowen::kFollowPpdAuto, "Auto");
    EXPECT_STREQ(mirrowen::kFollowPpdManual, "Manual");
    EXPECT_STREQ(mirrowen::kFollowPpdOff, "Off");
    EXPECT_STREQ(mirrowen::kSettingPpdOption, "MirrowenSetting");
    EXPECT_STREQ(mirrowen::kCustomChoice, "Custom");
    EXPECT_STREQ(mirrowen::kColorModeOption, "print-color-mode");
    EXPECT_STREQ(mirrowen::kColorModelOption, "ColorModel");
    EXPECT_STREQ(mirrowen::kPageLoggingOption, "page-logging");
}

}  // namespace
