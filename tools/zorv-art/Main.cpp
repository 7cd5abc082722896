// zorv-art OUTPUT_DIR            writes the editor's images as PNG files with alpha
// zorv-art --preview OUTPUT_DIR  writes them as the editor's buttons show them
// zorv-art --check IMAGE_DIR     checks the images there: every file, its size,
//                                8-bit RGBA, and an alpha channel in real use

#include "Artwork.h"
#include "Preview.h"

#include <cstring>
#include <iostream>

namespace
{
// Renders every artwork entry and writes it as a PNG into the directory, which is created if
// needed. A file that cannot be opened or encoded is reported and skipped, and the result is false
// if any write failed.
bool writeArtwork (const juce::File& directory)
{
    if (! directory.createDirectory().wasOk())
    {
        std::cerr << "cannot create " << directory.getFullPathName() << "\n";
        return false;
    }

    bool ok = true;
    for (const auto& art : zorvart::allArtwork())
    {
        const auto image = zorvart::render (art);
        // The drawing functions fix their own sizes, so in debug builds this checks that they
        // agree with the sizes in the artwork list.
        jassert (image.getWidth() == art.width && image.getHeight() == art.height);

        const auto file = directory.getChildFile (art.fileName);
        // Removed first because juce::FileOutputStream appends to an existing file rather than
        // replacing it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ok = false;
            continue;
        }
        std::cout << art.fileName << " " << art.width << " x " << art.height << "\n";
    }
    return ok;
}
// Width, height, bit depth and colour type from a PNG's header chunk.
struct PngHeader
{
    int width = 0, height = 0, bitDepth = 0, colourType = -1;
};

// Returns the default header, with colour type -1, for data that is too short, lacks the PNG
// signature, or whose first chunk is not IHDR. The first 26 bytes hold the 8-byte signature, the
// chunk length, the IHDR tag at 12, the big-endian width at 16 and height at 20, then the bit
// depth and colour type.
PngHeader readPngHeader (const juce::MemoryBlock& data)
{
    static const juce::uint8 signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());

    if (data.getSize() < 26 || std::memcmp (bytes, signature, sizeof (signature)) != 0
        || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return {};

    return { (int) juce::ByteOrder::bigEndianInt (bytes + 16), (int) juce::ByteOrder::bigEndianInt (bytes + 20),
             bytes[24], bytes[25] };
}

bool checkArtwork (const juce::File& directory)
{
    // PNG colour type 6 is truecolour with alpha.
    constexpr int rgba = 6;
    int failures = 0;

    for (const auto& art : zorvart::allArtwork())
    {
        const auto file = directory.getChildFile (art.fileName);
        juce::MemoryBlock data;
        juce::String problem;

        // The checks run in order, so only the first problem found for a file is reported.
        if (! file.loadFileAsData (data))
            problem = "missing";
        else if (const auto h = readPngHeader (data); h.colourType < 0)
            problem = "not a PNG file";
        else if (h.width != art.width || h.height != art.height)
            problem = "is " + juce::String (h.width) + " x " + juce::String (h.height)
                      + ", wants " + juce::String (art.width) + " x " + juce::String (art.height);
        else if (h.bitDepth != 8 || h.colourType != rgba)
            problem = "is not 8-bit RGBA";
        else
        {
            // Drawn art has a transparent ground and an opaque shape: neither an
            // empty placeholder nor a solid block.
            const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
            // Alpha 0 counts as transparent, and 250 or more counts as opaque, so nearly opaque
            // softened pixels count as shape too.
            int clear = 0, solid = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto alpha = image.getPixelAt (x, y).getAlpha();
                    clear += alpha == 0 ? 1 : 0;
                    solid += alpha >= 250 ? 1 : 0;
                }

            if (clear == 0 || solid == 0)
                problem = "has no transparent ground or no opaque shape";
        }

        // Prints one line per file: ok, or FAIL followed by the problem.
        std::cout << (problem.isEmpty() ? "ok    " : "FAIL  ") << art.fileName
                  << (problem.isEmpty() ? "" : ": " + problem) << "\n";
        failures += problem.isEmpty() ? 0 : 1;
    }
    return failures == 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Skips argv[0], so args holds only the user's arguments.
    const juce::StringArray args (argv + 1, argc - 1);
    // An option is read only when exactly two arguments are given; with one argument, that
    // argument is the output directory.
    const auto option = args.size() == 2 ? args[0] : juce::String();

    if (! (args.size() == 1 || option == "--preview" || option == "--check"))
    {
        std::cerr << "usage: zorv-art OUTPUT_DIR\n"
                     "       zorv-art --preview OUTPUT_DIR\n"
                     "       zorv-art --check IMAGE_DIR\n";
        // The exit code is 2 for bad usage, 1 for a failed write or check, and 0 for success.
        return 2;
    }

    // The last argument is always the directory, resolved against the working directory.
    const auto directory = juce::File::getCurrentWorkingDirectory().getChildFile (args[args.size() - 1]);

    if (option == "--check")
        return checkArtwork (directory) ? 0 : 1;

    const auto ok = option == "--preview" ? zorvart::writePreviews (directory) : writeArtwork (directory);
    return ok ? 0 : 1;
}
