#pragma once

#include <gtest/gtest.h>

#include <string>

namespace stadivox::test {

// Names the instances of a table of cases after their `name` field.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& instance) const {
        return instance.param.name;
    }
};

}  // namespace stadivox::test
