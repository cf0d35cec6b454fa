/*
 * Builds the message text of each engine exception from fields copied in at construction; nothing
 * is formatted until What is called. ExceptionFile holds a path and a category, and each file
 * subclass passes FILE_CATEGORY up to it but replaces What with text of its own. Optional parts
 * are dropped by sentinel: an empty path or object string, or a negative line, leaves out its line
 * of the message.
 */
#include "engine/core/exception.h"

#include "engine/core/int_to_string.h"

namespace orvel {

namespace {
// None of the subclasses here prints this category, since each overrides ExceptionFile::What; a
// category is shown only for an ExceptionFile constructed directly with its own.
const char* const FILE_CATEGORY = "File Exception";
}

// Fallback for a bare Exception; the base holds no data, so the text cannot name the case.
std::string Exception::What() const { return "Unknown Exception Thrown"; }

ExceptionGeneral::ExceptionGeneral(const std::string& text) : text(text) {}

// GetText returns the stored text without this prefix.
std::string ExceptionGeneral::What() const { return "Error: " + text; }

ExceptionAttributeNotFound::ExceptionAttributeNotFound(PropertyKey key) : key(key) {}

std::string ExceptionAttributeNotFound::What() const {
    return "Attribute Not Found: " + key.GetName();
}

ExceptionPropertyNotFound::ExceptionPropertyNotFound(PropertyKey key) : key(key) {}

std::string ExceptionPropertyNotFound::What() const {
    return "Property Not Found: " + key.GetName();
}

ExceptionPropertyIncorrectType::ExceptionPropertyIncorrectType(PropertyKey key,
                                                               PropertyType storedType)
    : key(key), storedType(storedType) {}

// Only the key is named; the stored type is kept for GetStoredType and is not part of the message.
std::string ExceptionPropertyIncorrectType::What() const {
    return "Incorrect type for: " + key.GetName();
}

ExceptionStringNotFound::ExceptionStringNotFound(const std::string& string,
                                                 const std::string& where)
    : string(string), where(where) {}

std::string ExceptionStringNotFound::What() const {
    // Example: string "x" and where "menu" give three lines: the header, then String:x with no
    // blank after the colon, then In menu.
    return "A string could not be found.\nString:" + string + "\nIn " + where;
}

ExceptionSyntax::ExceptionSyntax(const std::string& message, int line)
    : message(message), line(line) {}

ExceptionSyntax::ExceptionSyntax(const std::string& message, int line,
                                 const boost::filesystem::path& file)
    : message(message), line(line), file(file) {}

std::string ExceptionSyntax::What() const {
    const std::string text = "Syntax Error: " + message + "\nLine:" + IntToString(line);
    return file.empty() ? text : text + "\nFile: " + file.string();
}

ExceptionUnknownMorphType::ExceptionUnknownMorphType(const boost::filesystem::path& file,
                                                     const std::string& type)
    : file(file), type(type) {}

std::string ExceptionUnknownMorphType::What() const {
    return "Unknown Morph Type: " + type + "\n" + "File: " + file.string();
}

ExceptionSpriteColourDepthInconsistent::ExceptionSpriteColourDepthInconsistent(
    const boost::filesystem::path& spriteFile, const boost::filesystem::path& imageFile,
    int expected, int found)
    : spriteFile(spriteFile), imageFile(imageFile), expected(expected), found(found) {}

std::string ExceptionSpriteColourDepthInconsistent::What() const {
    return "Sprite colour depth inconsistent. \nExpected: " + IntToString(expected) +
           "\nFound: " + IntToString(found) + "\nIn file: " + imageFile.string() +
           "\nIn Sprite file: " + spriteFile.string();
}

ExceptionFile::ExceptionFile(const boost::filesystem::path& file, const std::string& category)
    : file(file), category(category) {}

std::string ExceptionFile::What() const { return category + "\nFile: " + file.string(); }

ExceptionFileNotFound::ExceptionFileNotFound(const boost::filesystem::path& file)
    : ExceptionFile(file, FILE_CATEGORY) {}

std::string ExceptionFileNotFound::What() const { return "File Not Found: " + file.string(); }

ExceptionFileNotRegular::ExceptionFileNotRegular(const boost::filesystem::path& file)
    : ExceptionFile(file, FILE_CATEGORY) {}

std::string ExceptionFileNotRegular::What() const {
    return "Not a Regular File: " + file.string() +
           "\nIt is a folder, a FIFO or a device; only a regular file can be read.";
}

// Delegates with an empty object, so What leaves out the Object line.
ExceptionFileTooLarge::ExceptionFileTooLarge(const boost::filesystem::path& file, uint64_t maxBytes)
    : ExceptionFileTooLarge(file, std::string(), maxBytes) {}

ExceptionFileTooLarge::ExceptionFileTooLarge(const boost::filesystem::path& datafile,
                                             const std::string& object, uint64_t maxBytes)
    : ExceptionFile(datafile, FILE_CATEGORY), maxBytes(maxBytes), object(object) {}

std::string ExceptionFileTooLarge::What() const {
    // std::to_string prints the whole 64-bit limit. Example: maxBytes 1048576 and no object give
    // the File Too Large sentence, then the File line; with an object, its line comes between
    // them.
    std::string text = "File Too Large: more than " + std::to_string(maxBytes) +
                       " bytes, the most the game reads of its kind.";
    if (!object.empty()) {
        text += "\nObject: " + object;
    }
    return text + "\nFile: " + file.string();
}

ExceptionFileFormatInvalid::ExceptionFileFormatInvalid(const boost::filesystem::path& file,
                                                       int line)
    : ExceptionFile(file, FILE_CATEGORY), line(line) {}

// Line -1 marks the line as unknown, so What ends after the File line.
ExceptionFileFormatInvalid::ExceptionFileFormatInvalid(const boost::filesystem::path& file)
    : ExceptionFileFormatInvalid(file, -1) {}

// The datafile form has no line either; object names the entry inside the datafile and is printed
// before the file.
ExceptionFileFormatInvalid::ExceptionFileFormatInvalid(const boost::filesystem::path& datafile,
                                                       const std::string& object)
    : ExceptionFile(datafile, FILE_CATEGORY), line(-1), object(object) {}

std::string ExceptionFileFormatInvalid::What() const {
    std::string text = "Invalid File Format.";
    if (!object.empty()) {
        text += "\nObject: " + object;
    }
    text += "\nFile: " + file.string();
    // Parts come in the order Object, File, Line; a line of 0 or more is printed and only a
    // negative one is dropped.
    return line < 0 ? text : text + "\nLine: " + IntToString(line);
}

ExceptionFileFormatUnknownVersion::ExceptionFileFormatUnknownVersion(
    const boost::filesystem::path& file, int version)
    : ExceptionFile(file, FILE_CATEGORY), version(version) {}

std::string ExceptionFileFormatUnknownVersion::What() const {
    return "File format is newer than this utility can handle.  Try getting the latest "
           "version of this utility.\nFile: " +
           file.string() + "\nVersion: " + IntToString(version);
}

ExceptionSpriteDimensionsInconsistent::ExceptionSpriteDimensionsInconsistent(
    const boost::filesystem::path& file)
    : ExceptionFile(file, FILE_CATEGORY) {}

std::string ExceptionSpriteDimensionsInconsistent::What() const {
    return "Frames from the sprite do not all have the same dimensions.\nSprite: " + file.string();
}

ExceptionValueNotFound::ExceptionValueNotFound(const std::string& value, const std::string& object,
                                               const boost::filesystem::path& file)
    : ExceptionFile(file, FILE_CATEGORY), value(value), object(object) {}

std::string ExceptionValueNotFound::What() const {
    return "A value could not be found...\nString:" + value +
           "\n ...while loading an object.\nObject:" + object + "\nIn file: " + file.string();
}

}  // namespace orvel
