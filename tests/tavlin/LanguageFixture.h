#pragma once
// Loads the shipped language file for tests of messages.
#include "kzvlib/KZVResourceHandler.h"

#include <gtest/gtest.h>

#include <string>

class WithLanguage : public ::testing::Test {
protected:
    void UseLanguage(const std::wstring& file)
    {
        handler.SetLangDir(std::wstring(L"" COLVEX_SOURCE_DIR) + L"/resources/lang");
        ASSERT_EQ(handler.SetLangFile(file), 1);
    }
    void SetUp() override { UseLanguage(L"eng64.dll"); }

    KZVLib::KZVResourceHandler handler;
};
