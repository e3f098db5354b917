#pragma once

#include "account/AccountSession.h"
#include "config/ExecutableRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// A request's list of "name=value" entries, in the order they were added.
using TEntryList = std::vector<std::string>;

// Where the field dictionary takes its values from, read when a request is built.
struct TFieldSource {
    const TExecutableStructure& Record;
    int32_t ServerId = 0; // of the chosen server; 0 when none is chosen
    const TRequestEnvironment& Environment;
    const TAccountSession& Session;
};

// "name=value" for a name of the field dictionary; an unknown name is a programming error and
// gives "name=".
std::string Field(const TFieldSource& source, std::string_view name);

// Appends the dictionary entries of names, in that order.
void AddFields(TEntryList& list, const TFieldSource& source,
               std::initializer_list<std::string_view> names);

// Appends the block that closes every extension list.
void AddCommonBlock(TEntryList& list, const TFieldSource& source);

} // namespace tarn
