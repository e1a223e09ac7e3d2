#!/usr/bin/env bash
# Fails when a message text that the model, the formats, the formula engine or the controls can show
# the user names an internal identifier instead of saying it in words: a class ("TsCFDatabarRule"), an
# enumeration member ("boAutoCalc", "nfGeneral"), a routine ("[TsWorkbook.SelectSheet]", "DataBars: ",
# "CalcFormula()"), a name with an underscore, or the technical name of a format ("ExcelXML").
# The texts looked at are the message constants of the strings headers (rs...) and the literals of
# the calls that raise or log a message (AddErrorMsg, AddErrorMsgFmt, AddCellProblem, throw E...).
# Texts that keep an established wording word for word are listed in tools/check_messages_kept.txt;
# the check notes a listed text that is no longer found.
# Then it fails on a message text written inline in such a call instead of named in a strings header.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(find model formats formula -name '*.h' -o -name '*.cpp' | sort; echo controls/ctrlstrings.h)
perl -e '
use strict; use warnings;
my ($kept_file, @files) = @ARGV;
open my $k, "<", $kept_file or die "$kept_file: $!";
my %kept;
while (<$k>) { chomp; next if /^#/ || /^$/; $kept{$_} = 0; }
close $k;
# Words that are names the user meets as they are: programs, formats and the parts of encrypted files.
my %words = map { $_ => 1 } qw(OpenDocument LibreOffice MediaWiki WikiTable EncryptionInfo EncryptedPackage);
my $paren = qr/(?<p>\((?:[^()"\x27]++|"(?:[^"\\]|\\.)*+"|\x27(?:[^\x27\\]|\\.)*+\x27|(?&p))*+\))/;
my $literal = qr/"(?:[^"\\]|\\.)*"/;
my $failed = 0;
for my $file (@files) {
  open my $fh, "<", $file or die "$file: $!";
  local $/;
  my $src = <$fh>;
  close $fh;
  $src =~ s{//[^\n]*}{}g;
  my @texts;
  while ($src =~ /constexpr\s+const\s+char\s*\*\s*rs\w+\s*=\s*((?:$literal\s*)+);/g) {
    push @texts, join "", map { substr($_, 1, -1) } ($1 =~ /$literal/g);
  }
  while ($src =~ /\b(?:AddErrorMsg(?:Fmt)?|AddCellProblem|throw\s+E\w+)\s*$paren/g) {
    my @parts = map { substr($_, 1, -1) } ($+{p} =~ /$literal/g);
    push @texts, join " ", @parts if @parts;
  }
  for my $text (@texts) {
    my $shown = $text =~ s/\\"/"/gr =~ s/\\[rnt]/ /gr;
    if (exists $kept{$shown}) { $kept{$shown}++; next; }
    my $words = $shown =~ s/%(?:\d+:)?[-.\d]*[sdgfxu]//gr;
    my @found;
    push @found, $1 while $words =~ /\b(Ts?[A-Z]\w*[a-z]\w*)/g;
    push @found, $1 while $words =~ /\b([a-z]{1,4}[A-Z]\w*)/g;
    push @found, $1 while $words =~ /(\[\w+(?:\.\w+)?\])/g;
    push @found, $1 while $words =~ /\b(\w+_\w+)\b/g;
    push @found, $1 while $words =~ /\b(Excel-?XML)\b/g;
    push @found, $1 while $words =~ /\b(\w+\(\))/g;
    while ($words =~ /\b([A-Z][a-z]+(?:[A-Z][a-z0-9]*)+)\b/g) { push @found, $1 unless $words{$1}; }
    next unless @found;
    my %seen;
    print "$file: \"$shown\" names " . join(", ", grep { !$seen{$_}++ } @found) . "\n";
    $failed = 1;
  }
}
for my $text (sort keys %kept) {
  print "tools/check_messages_kept.txt: \"$text\" is no longer a message; take it out of the list\n" unless $kept{$text};
}
exit $failed;
' tools/check_messages_kept.txt "${files[@]}" || {
  echo "Say it in words (\"data bar rule\", \"automatic calculation\", \"General\"), or, for a text whose wording is fixed, list it in tools/check_messages_kept.txt."
  exit 1
}

# No message text is written where the message is raised or logged, nor named beside its code:
# each is a constant (rs...) of its library's strings header, where the check above reads it. A literal with a word in it counts;
# the values put into a message (the nouns CountOf counts, a part's file name) do not.
mapfile -t sources < <(find model formats formula controls -name '*.h' -o -name '*.cpp' | sort)
perl -e '
use strict; use warnings;
my @files = @ARGV;
my $paren = qr/(?<p>\((?:[^()"\x27]++|"(?:[^"\\]|\\.)*+"|\x27(?:[^\x27\\]|\\.)*+\x27|(?&p))*+\))/;
my $failed = 0;
for my $file (@files) {
  open my $fh, "<", $file or die "$file: $!";
  local $/;
  my $src = <$fh>;
  close $fh;
  $src =~ s{//[^\n]*}{}g;
  if ($file !~ m{strings[^/]*\.h$}) {
    while ($src =~ /constexpr\s+const\s+char\s*\*\s*(rs\w+)\s*=/g) {
      my $at = 1 + (() = substr($src, 0, pos($src)) =~ /\n/g);
      print "$file:$at: the message $1 stands beside its code, not in a strings header\n";
      $failed = 1;
    }
  }
  while ($src =~ /\b(?:AddErrorMsg(?:Fmt)?|AddCellProblem|throw\s+E\w+)\s*$paren/g) {
    my $args = $+{p};
    my $at = 1 + (() = substr($src, 0, pos($src)) =~ /\n/g);
    my $inner = substr($args, 1, -1);
    my @literals;
    $inner =~ s/"(?:[^"\\]|\\.)*"/push @literals, substr($&, 1, -1); "\x01$#literals\x01"/ge;
    # The arguments of a call inside the message, but for Format and std::string, are values.
    1 while $inner =~ s/\b(?!Format\b|string\b)([A-Za-z_]\w*)\s*(?<q>\((?:[^()]++|(?&q))*\))/$1/g;
    # A text with a word in it, its conversions (%s, %d) taken out.
    my @words = grep { (s/%(?:\d+:)?[-.\d]*[a-z]//gr) =~ /[A-Za-z]{2,}[ ,:;!?]|[A-Za-z]{2,}\.$|[A-Za-z]\S*\s+\S*[A-Za-z]/ }
      map { $literals[$_] } ($inner =~ /\x01(\d+)\x01/g);
    next unless @words;
    print "$file:$at: the message \"$words[0]\" is written inline\n";
    $failed = 1;
  }
}
exit $failed;
' "${sources[@]}" || {
  echo "Give the message a name (rs...) in the strings header of its library and raise or log it by that name."
  exit 1
}
echo "message texts: no internal identifiers, none written inline"
