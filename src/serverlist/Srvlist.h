#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarn {

struct TServerListText;

// One server entry of a server-list document, as sent. Numbers other than tag and main server
// id are held as decimal texts.
struct TServerItem_JSON {
    std::string FColor;     // "name_color"
    std::string Fsrvip;     // the host: "srvip"/"i", or the default host
    std::string Fsrvid;     // server id
    std::string Fsrvname;   // display name
    std::string Fport;      // gate port
    std::string Fportxy;    // proxy port "x"; when non-empty it replaces the port
    std::string Fbeta;      // "beta"
    std::string Fstate;     // state code
    std::string Furlsuffix; // address suffix
    int32_t Fmainsrvid = 0; // main server id, the number in the default host
    int32_t FTag = 0;       // the tag of the groups the entry belongs to
    bool FConnected = false;
    std::string FHomePage; // never set

    bool Connected() const { return FConnected; }
    const std::string& Color() const { return FColor; }
    const std::string& Host() const { return Fsrvip; }
    const std::string& Srvid() const { return Fsrvid; }
    const std::string& Srvname() const { return Fsrvname; }
    const std::string& Port() const { return Fport; }
    const std::string& portxy() const { return Fportxy; }
    const std::string& beta() const { return Fbeta; }
    const std::string& State() const { return Fstate; }
    const std::string& urlsuffix() const { return Furlsuffix; }
    int32_t Tag() const { return FTag; }
    const std::string& HomePage() const { return FHomePage; }
};

// A group of a server-list document with the entries whose tag equals its own.
class TServerGroupItem {
public:
    TServerGroupItem(std::string name, int32_t tag, int32_t hide)
        : FName(std::move(name)), FTag(tag), FHide(hide) {}

    void AddItem(const TServerItem_JSON& item) { FserverData.push_back(item); }
    void AddItem(TServerItem_JSON&& item) { FserverData.push_back(std::move(item)); }
    void Reserve(size_t count) { FserverData.reserve(count); }
    // nullptr for an index out of range.
    const TServerItem_JSON* GetItem(size_t index) const {
        return index < FserverData.size() ? &FserverData[index] : nullptr;
    }
    const TServerItem_JSON* Items(size_t index) const { return GetItem(index); }
    size_t Count() const { return FserverData.size(); }

    const std::string& Name() const { return FName; }
    int32_t Tag() const { return FTag; }
    int32_t Hide() const { return FHide; }

private:
    std::string FName;
    int32_t FTag;
    int32_t FHide;
    std::vector<TServerItem_JSON> FserverData;
};

struct TcustomRec {
    int32_t hideCopyright = 0;
};

// A parsed server-list document: its top-level texts, its groups and the entries of each.
class TSrvlist {
public:
    // How many entries all groups together may hold; real lists stay far below.
    static constexpr size_t kMaxGroupMemberships = 200000;

    // Parses a server-list document. An empty text answers false and changes nothing; a text
    // that is not JSON, or whose groups would hold more than kMaxGroupMemberships entries,
    // answers false with the groups emptied. An entry is added to every group whose tag equals
    // its own, unless its state is 5.
    bool InitServerLst(const std::string& gameList);
    // The same for a text already read; its groups and entries are moved out, its members stay.
    bool InitServerLst(TServerListText& read);

    void ClearServerGroupLst() { FGroup.clear(); }
    void Clear() { ClearServerGroupLst(); }
    void AddItem(TServerGroupItem group) { FGroup.push_back(std::move(group)); }
    // nullptr for an index out of range.
    const TServerGroupItem* GetItem(size_t index) const {
        return index < FGroup.size() ? &FGroup[index] : nullptr;
    }
    const TServerGroupItem* Items(size_t index) const { return GetItem(index); }
    size_t Count() const { return FGroup.size(); }

    std::string FresURL;
    std::string FsceneURL;
    std::string FgmResURL;
    std::string FresVer;
    std::string Frefer;
    std::string FsrvRoot; // root of the default host names "s<main server id>-<root>"
    TcustomRec Fcustom;

private:
    std::vector<TServerGroupItem> FGroup;
};

} // namespace tarn
