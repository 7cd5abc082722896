// zorv-art OUTPUT_DIR            writes the editor's images as PNG files with alpha
// zorv-art --preview OUTPUT_DIR  writes them as the editor's buttons show them

#include "Artwork.h"
#include "Preview.h"

#include <iostream>

namespace
{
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
        jassert (image.getWidth() == art.width && image.getHeight() == art.height);

        const auto file = directory.getChildFile (art.fileName);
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
} // namespace

int main (int argc, char* argv[])
{
    const juce::StringArray args (argv + 1, argc - 1);
    const auto preview = args.size() == 2 && args[0] == "--preview";

    if (! (args.size() == 1 || preview))
    {
        std::cerr << "usage: zorv-art OUTPUT_DIR\n"
                     "       zorv-art --preview OUTPUT_DIR\n";
        return 2;
    }

    const auto directory = juce::File::getCurrentWorkingDirectory().getChildFile (args[args.size() - 1]);
    const auto ok = preview ? zorvart::writePreviews (directory) : writeArtwork (directory);
    return ok ? 0 : 1;
}
