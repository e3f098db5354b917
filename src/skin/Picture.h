#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn::skin {

// Picture properties of a skin ("Picture.Data" and the like) are binary values in the stored
// form of the framework's picture classes: a short-string graphic class name ("TPngImage",
// "TBitmap", ...) and the graphic's own data, which for some classes starts with a 32-bit size.

enum class TImageKind { ikPng, ikGif, ikJpeg, ikBitmap, ikIcon };

// The kind of image file that bytes start with, by signature.
std::optional<TImageKind> SniffImage(std::string_view bytes);

// "png", "gif", "jpg", "bmp", "ico".
std::string_view ImageFileExtension(TImageKind kind);

// The image file bytes inside a picture property's stored value: a short-string graphic class
// name followed by the image bytes, optionally behind a 32-bit size (cut to that size when it
// fits), or the bare image bytes. nullopt when no PNG, GIF, JPEG, BMP or icon is found.
std::optional<std::string> ExtractPictureBytes(std::string_view stored);

// The stored form for an image file: the graphic class that holds its kind, then its bytes,
// behind their size for the classes that write one (TBitmap, TJPEGImage). nullopt when image
// is not one of the kinds above.
std::optional<std::string> StorePicture(std::string_view image);

} // namespace tarn::skin
