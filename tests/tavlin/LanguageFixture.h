/*
 * Gives tests a resource handler loaded with the English texts before each test, and lets a test
 * switch to another language file midway.
 */
#pragma once
// Loads the shipped language file for tests of messages.
#include "kzvlib/KZVResourceHandler.h"

#include <gtest/gtest.h>

#include <string>
#include "tests/support/SourcePaths.h"

class WithLanguage : public ::testing::Test {
protected:
    void UseLanguage(const std::wstring& file)
    {
        handler.SetLangDir((test_support::SourceDir() / "resources" / "lang").wstring());
        // The directory must be set before this call, because the file is given by its bare name.
        ASSERT_EQ(handler.SetLangFile(file), 1);
    }
    void SetUp() override { UseLanguage(L"eng64.dll"); }

    KZVLib::KZVResourceHandler handler;
};
