#include "serverlist/ServerListReader.h"

#include "net/JsonDocument.h"
#include "serverlist/JsonRead.h"

#include <algorithm>
#include <array>
#include <simdjson.h>

namespace tarn {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using TMember = std::optional<element>;

// Only for a value of that type; named, so that a loop does not run over a temporary's member.
simdjson::dom::array ArrayOf(element value) {
    return value.get_array().value_unsafe();
}
simdjson::dom::object ObjectOf(element value) {
    return value.get_object().value_unsafe();
}

nlohmann::json ToJson(element value) {
    switch (value.type()) {
    case element_type::ARRAY: {
        nlohmann::json array = nlohmann::json::array();
        for (element item : ArrayOf(value))
            array.push_back(ToJson(item));
        return array;
    }
    case element_type::OBJECT: {
        nlohmann::json object = nlohmann::json::object();
        // A repeated key keeps its last value, as it does in nlohmann-json's own parser.
        for (simdjson::dom::key_value_pair member : ObjectOf(value))
            object[std::string(member.key)] = ToJson(member.value);
        return object;
    }
    case element_type::INT64:
        return value.get_int64().value_unsafe();
    case element_type::UINT64:
        return value.get_uint64().value_unsafe();
    case element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case element_type::STRING:
        return std::string(value.get_string().value_unsafe());
    case element_type::BOOL:
        return value.get_bool().value_unsafe();
    case element_type::NULL_VALUE:
        break;
    }
    return nullptr;
}

// JsonText's rule, written into a field in place.
void ReadText(const TMember& member, std::string& into) {
    if (!member || member->is_null())
        into.clear();
    else if (member->is_string())
        into.assign(member->get_string().value_unsafe());
    else
        into = ToJson(*member).dump();
}

std::string Text(const TMember& member) {
    std::string text;
    ReadText(member, text);
    return text;
}

// JsonInteger's rule.
int64_t Integer(const TMember& member) {
    if (!member)
        return 0;
    switch (member->type()) {
    case element_type::INT64:
        return member->get_int64().value_unsafe();
    case element_type::UINT64:
        return static_cast<int64_t>(member->get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return IntegerOfNumber(member->get_double().value_unsafe());
    case element_type::BOOL:
        return member->get_bool().value_unsafe() ? 1 : 0;
    case element_type::STRING:
        return IntegerOfText(member->get_string().value_unsafe());
    default:
        return 0;
    }
}

// The keys of an entry: the long form, the short form in the same order, then those read under
// one name in both forms.
enum TEntryKey : size_t {
    ekTag,
    ekSrvid,
    ekPort,
    ekState,
    ekMainSrvid,
    ekName,
    ekUrlSuffix,
    ekHost,
    kFormKeys,
    ekColor = 2 * kFormKeys,
    ekBeta,
    ekProxyPort,
    kEntryKeys
};
constexpr std::array<std::string_view, kEntryKeys> kEntryKeyNames = {
    "tag", "srvid", "port", "state", "mainsrvid", "srvname", "urlsuffix",  "srvip", "t", "d",
    "p",   "s",     "m",    "n",     "u",         "i",       "name_color", "beta",  "x"};

// The members of an object whose keys are named, each holding the last value given for its key.
template <size_t N>
std::array<TMember, N> NamedMembers(element value, const std::array<std::string_view, N>& keys) {
    std::array<TMember, N> members;
    if (value.is_object())
        for (simdjson::dom::key_value_pair member : ObjectOf(value))
            for (size_t i = 0; i < N; ++i)
                // The first letter settles most comparisons without a call to compare.
                if (member.key.size() == keys[i].size() && member.key[0] == keys[i][0] &&
                    member.key == keys[i]) {
                    members[i] = member.value;
                    break;
                }
    return members;
}

// The long form names its members in full; when its tag reads as 0 the short form is read
// instead and replaces all of them, the host included. false for an entry in state 5, which
// belongs to no group. The host stays empty where the default host is due.
bool ReadEntry(element entry, TServerItem_JSON& item) {
    const std::array<TMember, kEntryKeys> members = NamedMembers(entry, kEntryKeyNames);
    const size_t form = Low32(Integer(members[ekTag])) == 0 ? size_t{kFormKeys} : 0;
    auto of = [&](TEntryKey key) -> const TMember& { return members[form + key]; };

    const int32_t state = Low32(Integer(of(ekState)));
    if (state == 5)
        return false;
    item.FTag = Low32(Integer(of(ekTag)));
    item.Fsrvid = std::to_string(Low32(Integer(of(ekSrvid))));
    item.Fport = std::to_string(Low32(Integer(of(ekPort))));
    item.Fstate = std::to_string(state);
    item.Fmainsrvid = Low32(Integer(of(ekMainSrvid)));
    ReadText(of(ekName), item.Fsrvname);
    ReadText(of(ekUrlSuffix), item.Furlsuffix);
    ReadText(of(ekHost), item.Fsrvip);
    ReadText(members[ekColor], item.FColor);
    ReadText(members[ekBeta], item.Fbeta);
    ReadText(members[ekProxyPort], item.Fportxy);
    return true;
}

TServerGroupItem ReadGroup(element group) {
    static constexpr std::array<std::string_view, 3> kKeys = {"name", "tag", "hide"};
    const std::array<TMember, 3> members = NamedMembers(group, kKeys);
    return TServerGroupItem(Text(members[0]), Low32(Integer(members[1])),
                            Low32(Integer(members[2])));
}

TServerListText ReadDocument(element document) {
    TServerListText read;
    if (!document.is_object())
        return read;
    // A repeated list replaces the one before it; one that is not an array counts as absent.
    for (simdjson::dom::key_value_pair member : ObjectOf(document)) {
        if (member.key == "serverGroup") {
            read.FGroups.clear();
            if (member.value.is_array())
                for (element group : ArrayOf(member.value))
                    read.FGroups.push_back(ReadGroup(group));
        } else if (member.key == "serverData") {
            read.FEntries.clear();
            if (member.value.is_array()) {
                read.FEntries.reserve(ArrayOf(member.value).size());
                // Each entry is read in its place, saving a move of its ten texts.
                for (element entry : ArrayOf(member.value))
                    if (!ReadEntry(entry, read.FEntries.emplace_back()))
                        read.FEntries.pop_back();
            }
        } else {
            read.FMembers[std::string(member.key)] = ToJson(member.value);
        }
    }
    // The root may follow the entries in the text.
    const std::string root = JsonText(read.FMembers, "srvRoot");
    for (TServerItem_JSON& item : read.FEntries)
        if (item.Fsrvip.empty())
            item.Fsrvip = "s" + std::to_string(item.Fmainsrvid) + "-" + root;
    return read;
}

// simdjson counts the levels of a document so that a maxDepth of kMaxJsonDepth refuses every
// document nested deeper, and also the few that are exactly that deep with something other than
// an empty container at the bottom.
std::optional<TServerListText> ReadParsed(std::string_view json, size_t maxDepth) {
    simdjson::dom::parser parser;
    element document;
    if (parser.allocate(std::max(json.size(), simdjson::dom::MINIMAL_DOCUMENT_CAPACITY),
                        maxDepth) != simdjson::SUCCESS ||
        parser.parse(json.data(), json.size()).get(document) != simdjson::SUCCESS)
        return std::nullopt;
    return ReadDocument(document);
}

} // namespace

std::optional<TServerListText> ReadServerListText(std::string_view text) {
    // nlohmann-json skips a byte-order mark before the document.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::optional<TServerListText> read =
            ReadParsed(text.starts_with(kByteOrderMark) ? text.substr(3) : text, kMaxJsonDepth))
        return read;

    // Besides those, simdjson refuses a few texts that nlohmann-json takes: integers beyond 64
    // bits (fractional numbers there) and a NUL byte after the document (where it stops reading).
    // Parsed within the depth bound and written back by nlohmann-json, such a text reads here as
    // it reads there.
    const std::optional<nlohmann::json> parsed = ParseJsonDocument(text);
    if (!parsed)
        return std::nullopt;
    return ReadParsed(parsed->dump(), kMaxJsonDepth + 1);
}

} // namespace tarn
