#pragma once

#include "skin/ComponentStream.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarn::skin {

// Property values of a skin description (docs/skin-format.md) and the stream values they stand
// for. Every plain JSON value has one fixed meaning; a value whose stored form differs from
// what its plain form compiles to is described in a typed form, so that describing a stream and
// compiling the description back gives the same bytes.

using TJson = nlohmann::ordered_json;

// A description that cannot be compiled or a tree that cannot be described. The message names
// where, from the outside in ("property \"Picture\": image file ...").
class TSkinDescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gives the bytes of an image file that a description names, or throws.
using TImageLoader = std::function<std::string(const std::string& fileName)>;

// Keeps an image found in a picture value and gives the file name the description refers to
// it by. hint says where it was found ("btnStart.Picture").
using TImageSaver =
    std::function<std::string(const std::string& hint, const std::string& image, TImageKind kind)>;

// The compilers throw TSkinDescriptionError.
TValue ValueFromJson(const TJson& json, const TImageLoader& loadImage, int depth = 0);
std::vector<TProperty> PropertiesFromJson(const TJson& json, const TImageLoader& loadImage,
                                          int depth = 0);

// The describers throw TSkinDescriptionError for a property name that is not UTF-8 text.
TJson ValueToJson(const TValue& value, const std::string& hint, const TImageSaver& saveImage);
// A JSON object in stream order, or an array of {"name", "value"} when a name repeats.
TJson PropertiesToJson(const std::vector<TProperty>& properties, const std::string& hint,
                       const TImageSaver& saveImage);

// Whether text is well-formed UTF-8, which is what a JSON text can hold.
bool IsUtf8(const std::string& text);

// text as a JSON string, for messages.
std::string Quoted(const std::string& text);

} // namespace tarn::skin
