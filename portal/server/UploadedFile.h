// The checks of an uploaded file part `sfile`: present, at most `maxSize` bytes, and of the size the
// field `fsize` announces.
#pragma once

#include "FileArea.h"
#include "HttpResponse.h"
#include "MultipartForm.h"

#include <optional>

std::optional<HttpResponse> uploadedFileRefusal(const MultipartForm& form,
                                                qint64 maxSize = filearea::MaxFileSize);
