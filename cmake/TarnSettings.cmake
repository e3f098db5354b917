# Built-in passwords, keys and markers. Each is a cache setting so that a release build can
# carry its own values; the defaults are the ones the launcher family already uses, so that
# files branded by other tools keep decoding. Code reads them through config/TarnSettings.h.

set(TARN_RECORD_PASSWORD_1 "A1F07E22-6C3B-4D95-9E1A-52C7D0B3F864" CACHE STRING
    "Password of the configuration record's outer layer")
set(TARN_RECORD_PASSWORD_2 "C4E19B70-2D8F-4A63-B5C0-97E1F3A2D518" CACHE STRING
    "Password of the configuration record's inner layer")
set(TARN_SKIN_PASSWORD "6B2E8D41-97AC-4F30-8D2B-E5C1A4F7903D" CACHE STRING
    "Password of the appended skin data")
set(TARN_START_RECORD_PASSWORD
    "9C4D2A17-E5B0-4F86-A3D9-1B7E60C2F45A-3E8F1D6B-A27C-4B90-8E15-D4C3B9A60F72" CACHE STRING
    "Password of the start record handed to the game client")
set(TARN_COMMON_TEXT_PASSWORD
    "5D0E7A93-B1C4-4F28-9A6E-03D7C5B1E842-E7A41C06-38B5-4D9F-A2E0-6C1B95F3D74A-2F96B3D8-C40E-4A17-8B5D-E1A3076C9F24-B83C5E1F-7A62-4E09-9D4B-5F2A8C61E037-4A1D9E6B-05C3-4B78-A6F1-3E9D27B0C58A-7C2E9B4D1F60-A3D85E17-4B9C06F2E8A1"
    CACHE STRING "Password of enciphered setting texts (cache, gate handshake)")
set(TARN_GATE_TOKEN_PASSWORD "4A26C521-037D-46D0-A7C9-1E728002C92C" CACHE STRING
    "Password of the gate's handshake token")
set(TARN_GATE_ANSWER_PASSWORD "0D71F81F-27A1-4CD1-A0AF-2EA5A35885C5" CACHE STRING
    "Password of the launcher's handshake answer")
set(TARN_GATE_CODER_PASSWORD "gatekeeper@tarnwick.net" CACHE STRING
    "Initial password of the gate message coder (only its first 16 bytes count)")
set(TARN_SEALED_TEXT_KEY "58RbqLtvYe" CACHE STRING "Key of sealed texts")
set(TARN_SEALED_TEXT_MARKER "Hx2vQa9R" CACHE STRING "Eight-character marker of sealed texts")
set(TARN_ANSI_CODEPAGE "CP936" CACHE STRING
    "iconv name of the system ANSI code page used by record texts and start records")
set(TARN_LIST_SIGN_KEY "Tg8kWq2LmZr5Yb3N" CACHE STRING
    "Key that signs the gateway, mod-list and server-list requests")
set(TARN_ACCOUNT_SIGN_KEY "Hq7LmWs3KdZa9RtYbVn2XcPf4GjUe8QoSi6TwMl1NhAk5BrDy0EvCxIz3FuOgJpR"
    CACHE STRING "Key that signs the account service requests (64 letters and digits)")
set(TARN_ACCOUNT_URL "https://account.tarnwick.net" CACHE STRING
    "Base address of the account service: scheme, host, optional port, no trailing slash")

# The most one download may bring: a transfer that announces or sends more is refused and what
# it wrote is deleted, so that a service sending without end cannot fill the player's disk.
set(TARN_DOWNLOAD_CEILING_BYTES "8589934592" CACHE STRING
    "Largest download in bytes that the launcher accepts (client packages, patches, update items)")
string(LENGTH "${TARN_DOWNLOAD_CEILING_BYTES}" _tarn_ceiling_digits)
if(NOT TARN_DOWNLOAD_CEILING_BYTES MATCHES "^[1-9][0-9]*$" OR _tarn_ceiling_digits GREATER 18)
  message(FATAL_ERROR "TARN_DOWNLOAD_CEILING_BYTES must be a positive number of bytes (at most 18 digits)")
endif()

if(NOT TARN_ACCOUNT_SIGN_KEY MATCHES "^[A-Za-z0-9]+$")
  message(FATAL_ERROR "TARN_ACCOUNT_SIGN_KEY must be letters and digits")
endif()
if(NOT TARN_ACCOUNT_URL MATCHES "^https?://[^/]+$")
  message(FATAL_ERROR "TARN_ACCOUNT_URL must be http(s)://host[:port] without a path")
endif()
string(LENGTH "${TARN_SEALED_TEXT_MARKER}" _tarn_marker_length)
if(NOT _tarn_marker_length EQUAL 8)
  message(FATAL_ERROR "TARN_SEALED_TEXT_MARKER must be 8 characters")
endif()
foreach(_tarn_password TARN_RECORD_PASSWORD_1 TARN_RECORD_PASSWORD_2 TARN_SKIN_PASSWORD
        TARN_START_RECORD_PASSWORD TARN_COMMON_TEXT_PASSWORD TARN_SEALED_TEXT_KEY
        TARN_GATE_TOKEN_PASSWORD TARN_GATE_ANSWER_PASSWORD TARN_GATE_CODER_PASSWORD
        TARN_LIST_SIGN_KEY TARN_ACCOUNT_SIGN_KEY TARN_ACCOUNT_URL)
  if("${${_tarn_password}}" STREQUAL "")
    message(FATAL_ERROR "${_tarn_password} must not be empty")
  endif()
endforeach()

# Service hosts of the share-page and album updates (scheme, host, optional port). The
# environment variables TARN_360_URL and TARN_ALBUM_URL override them in every build, so that
# the demo and the tests reach a loopback tarn-opsim.
set(TARN_360_URL "https://disk360.tarnwick.net" CACHE STRING
    "Host of the 360 cloud-disk service used by share-page updates")
set(TARN_ALBUM_URL "https://album.tarnwick.net" CACHE STRING
    "Host of the album service used by album updates")
