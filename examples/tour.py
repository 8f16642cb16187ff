"""A short tour of velmora over the bundled sample data."""
import velmora

print(f"velmora offers {len(velmora.__all__)} functions")
print("first:", ", ".join(velmora.__all__[:3]), "...")
