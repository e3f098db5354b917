#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// The text between the first opening marker and the next closing marker after it; empty when
// either is missing.
std::string TextBetween(std::string_view text, std::string_view open, std::string_view close);

// The download address on a Baidu share page: after the escaped dlink marker up to the next
// double quote, with every pair of backslashes removed. Empty when there is none.
std::string BaiduDownloadAddress(std::string_view page);

// The share's short address and file id on a 360 share page ("surl : '...'," and
// "nid : '...',"); either is empty when missing.
struct T360Share {
    std::string Surl;
    std::string Nid;
};
T360Share Parse360Share(std::string_view page);

// The path of the 360 service's download information for a share.
std::string Download360InfoPath(const T360Share& share);

// The download address in the 360 service's download information, backslashes removed.
std::string Download360Address(std::string_view info);

// The picture sign of an album page ("picSign: '...'").
std::string AlbumPictureSign(std::string_view page);

// The path of the album service's picture-detail page of a sign.
std::string AlbumDetailPath(const std::string& sign);

// The picture addresses of an album's detail page, in the order of their names (ascending,
// the first address of a repeated name), backslashes removed. Empty when the numbers of names
// and addresses differ.
std::vector<std::string> AlbumPictureAddresses(std::string_view detail);

} // namespace tarn
